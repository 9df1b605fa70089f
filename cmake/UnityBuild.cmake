# Unity builds: a library's or a test folder's sources compile a few to an
# object, so the headers and the template code they share (JSON, GoogleTest,
# Qt) are compiled once per batch instead of once per file. On by default in
# the sanitized test build only: the run build keeps its own flags. Small
# batches keep a one-file change quick to rebuild.
option(KELVARA_UNITY_BUILD "Compile sources in batches" ${KELVARA_SANITIZE})
set(KELVARA_UNITY_BATCH_SIZE 6 CACHE STRING "Sources per unity batch")

# kelvara_unity(TARGET): TARGET compiles in batches.
function(kelvara_unity target)
  if(KELVARA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELVARA_UNITY_BATCH_SIZE})
    # g++ takes every source of a batch for a header, and a header's class
    # with a member from an anonymous namespace for a fault; in one file of
    # its own such a class is fine.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
