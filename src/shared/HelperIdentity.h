#pragma once
// Who the helper is and whom it serves. These are build settings shared by
// both programs: the helper's identifier is its launchd label, its service
// name and its bundle identifier; the application connects to it and must
// be signed as the application identifier by the same team.
#include <string>

#ifndef KELVARA_HELPER_IDENTIFIER
#define KELVARA_HELPER_IDENTIFIER "com.kelvara.KelvaraHelper"
#endif
#ifndef KELVARA_APP_IDENTIFIER
#define KELVARA_APP_IDENTIFIER "com.kelvara.Kelvara"
#endif
#ifndef KELVARA_TEAM_IDENTIFIER
#define KELVARA_TEAM_IDENTIFIER "KELVARA000"
#endif

namespace kelvara::shared {

inline constexpr const char* kHelperIdentifier = KELVARA_HELPER_IDENTIFIER;
inline constexpr const char* kHelperProgramName = "KelvaraHelper";
inline constexpr const char* kAppIdentifier = KELVARA_APP_IDENTIFIER;
inline constexpr const char* kTeamIdentifier = KELVARA_TEAM_IDENTIFIER;

// The code requirement a client of the helper must satisfy: the
// application, signed with a Developer ID of our team.
inline std::string helperClientRequirement(const std::string& appIdentifier = kAppIdentifier,
                                           const std::string& teamIdentifier = kTeamIdentifier) {
    return "identifier \"" + appIdentifier + "\" and anchor apple generic and " +
           "certificate 1[field.1.2.840.113635.100.6.2.6] /* exists */ and " +
           "certificate leaf[field.1.2.840.113635.100.6.1.13] /* exists */ and " +
           "certificate leaf[subject.OU] = \"" + teamIdentifier + "\"";
}

}  // namespace kelvara::shared
