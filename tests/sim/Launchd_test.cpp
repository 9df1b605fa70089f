// kelvara-simd's launchd, code identities and pmset, end to end: the
// daemon and the programs run as child processes on a temporary root.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <nlohmann/json.hpp>

#include "platform/CodeRequirement.h"
#include "platform/sim/SimCodeSigning.h"
#include "platform/sim/SimServiceManagement.h"
#include "sim/HeldConnections.h"
#include "sim/SimdTestDaemon.h"
#include "sim/simd/SocketServer.h"
#include "support/PlistBytes.h"

#ifndef KELVARA_LAUNCHD_TEST_JOB
#error "the build names the launchd test job"
#endif

namespace kelvara::sim::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A requirement on identifier, anchor, certificate fields and team TEAM123456. The tests expect a
// --developer-id signature made through sudo to satisfy it, and a signature made without that
// flag, or a self-signed one, to fail it.
const std::string kRequirementText =
    "identifier \"com.kelvara.test.sleeper\" and anchor apple generic and "
    "certificate 1[field.1.2.840.113635.100.6.2.6] /* exists */ and "
    "certificate leaf[field.1.2.840.113635.100.6.1.13] /* exists */ and "
    "certificate leaf[subject.OU] = \"TEAM123456\"";

// Creates the parent folders first, so callers can write deep into a fresh root. The file keeps
// the test user's ownership until writeAdministrators changes it.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Reads the whole file. A missing file gives "", which is what the tests compare against when a
// job never ran.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A launch-daemon property list; program keys are given as XML fragments.
std::string plist(const std::string& label, const std::string& programKeys, const std::string& service,
                  const std::string& logName = "") {
    // With a logName, stdout and stderr go to /Library/Logs/<name>.log and <name>.error.log inside
    // the root, for example Echo.log and Echo.error.log for "Echo".
    std::string logs;
    if (!logName.empty()) {
        logs = "<key>StandardOutPath</key><string>/Library/Logs/" + logName +
               ".log</string><key>StandardErrorPath</key><string>/Library/Logs/" + logName + ".error.log</string>";
    }
    // The service becomes the only MachServices key, and the daemon makes the socket
    // run/xpc/<service>.sock for it; ask connects there, and the tests check that it disappears on
    // unload.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
           "<key>Label</key><string>" + label + "</string>" + programKeys +
           "<key>MachServices</key><dict><key>" + service + "</key><true/></dict>" + logs + "</dict></plist>\n";
}

// Each argument becomes one <string>, in order, with the program first; the text is copied as it
// is, which the damaged-list cases rely on.
std::string arguments(const std::vector<std::string>& args) {
    std::string out = "<key>ProgramArguments</key><array>";
    for (const auto& a : args) out += "<string>" + a + "</string>";
    return out + "</array>";
}

// Connects to a service's socket, sends one line and reads the answer line.
std::string ask(const fs::path& root, const std::string& service, const std::string& line) {
    // On failure it returns the markers in angle brackets instead of an answer, so a failed
    // EXPECT_EQ shows which step broke.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = (root / "run" / "xpc" / (service + ".sock")).string();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    std::string out = line + "\n";
    // MSG_NOSIGNAL makes a peer that already closed give an error here instead of a SIGPIPE that
    // would end the test process.
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        ::close(fd);
        return "<write failed>";
    }
    std::string answer;
    // Reads one byte at a time until a newline, end of file, an error, or kBoundMs without data. A
    // job that never answers therefore yields whatever it sent so far, possibly "".
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) <= 0) break;
        char c;
        if (::read(fd, &c, 1) != 1 || c == '\n') break;
        answer += c;
    }
    ::close(fd);
    return answer;
}

// Starts a program and returns once it has replaced the forked copy of this
// test (the report pipe closes on exec), so its executable is the program's.
pid_t startExecuted(const std::vector<std::string>& argv) {
    // Both ends are close-on-exec. The child's write end closes when execv succeeds, or when the
    // child exits with 127 after a failed execv, so the read below returns 0 in either case.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    // store owns mutable copies of the strings so that data() gives the char* that execv needs
    // while the vector lives.
    std::vector<std::string> store = argv;
    std::vector<char*> args;
    for (auto& a : store) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(report[1]);
    char c;
    // End of file here means the child no longer runs a copy of the test, so identity lookups see
    // the program's executable.
    while (::read(report[0], &c, 1) > 0) {
    }
    ::close(report[0]);
    return pid;
}

// Parses without exceptions, so bad output from the tool does not throw here; the exit status
// check reports the tool's stderr instead.
nlohmann::json jobs(const SimdTestDaemon& daemon) {
    auto r = daemon.tool({"launchd", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// Returns a pointer into list, which is valid only while list lives, or null when no entry has the
// label. Callers that pass jobs() directly only test the pointer within the same expression.
const nlohmann::json* jobNamed(const nlohmann::json& list, const std::string& label) {
    for (const auto& j : list) {
        if (j.value("label", "") == label) return &j;
    }
    return nullptr;
}

// Each test gets a fresh daemon and root. SetUp installs the test job as /usr/libexec/testjob with
// mode 755, owned by root:wheel through the tool's sudo chown, because jobs from LaunchDaemons run
// only programs the administrator owns.
class LaunchdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon_.ready()) << daemon_.startupLog();
        fs::create_directories(root() / "usr" / "libexec");
        // copy_file needs the target to be absent, which holds in each fresh root.
        fs::copy_file(KELVARA_LAUNCHD_TEST_JOB, root() / "usr" / "libexec" / "testjob");
        fs::permissions(root() / "usr" / "libexec" / "testjob", fs::perms(0755));
        ASSERT_EQ(chown("root:wheel", root() / "usr" / "libexec" / "testjob").exitCode, 0);
    }
    const fs::path& root() const { return daemon_.root(); }
    // Goes through the daemon's tool under sudo, because the root's own chown refuses the test
    // user, as ChownAndLaunchctlNeedRoot shows.
    ProcessResult chown(const std::string& owner, const fs::path& file) const {
        return daemon_.tool({"sudo", "chown", owner, file.string()});
    }
    // A file of the administrator's, as a Mac's /Library/LaunchDaemons holds.
    void writeAdministrators(const fs::path& path, const std::string& text) const {
        writeFile(path, text);
        // Mode 644 matters as much as the owner: a group-writable file is refused even when
        // root:wheel owns it.
        fs::permissions(path, fs::perms(0644));
        auto r = chown("root:wheel", path);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Runs a tool from inside the root with KELVARA_SIM_ROOT set for that run only, then unsets it
    // so later programs started by the test don't see it.
    ProcessResult runInRoot(const std::string& tool, std::vector<std::string> args) const {
        args.insert(args.begin(), (root() / tool).string());
        ::setenv("KELVARA_SIM_ROOT", root().c_str(), 1);
        auto result = runProgram(args);
        ::unsetenv("KELVARA_SIM_ROOT");
        return result;
    }
    ProcessResult pmset(std::vector<std::string> args) const { return runInRoot("usr/bin/pmset", std::move(args)); }

    SimdTestDaemon daemon_;
};

TEST_F(LaunchdTest, StartsTheDaemonOnTheFirstConnectionAndAgainAfterItExits) {
    const std::string service = "com.kelvara.test.echo";
    writeAdministrators(root() / "Library" / "LaunchDaemons" / (service + ".plist"),
                        plist(service, arguments({"/usr/libexec/testjob", "echo", service}), service, "Echo"));
    auto list = jobs(daemon_);
    auto job = jobNamed(list, service);
    ASSERT_TRUE(job) << list.dump();
    // Loaded but not started: the job's state is waiting and it has zero runs until a connection
    // comes.
    EXPECT_EQ((*job)["state"], "waiting");
    EXPECT_EQ((*job)["runs"], 0);

    // The echo job serves one connection and exits, so the second answer proves the job was
    // started again. That is why runs reads 2 below.
    EXPECT_EQ(ask(root(), service, "first"), "first");
    EXPECT_EQ(ask(root(), service, "second"), "second");  // the first run has ended

    list = jobs(daemon_);
    job = jobNamed(list, service);
    ASSERT_TRUE(job);
    EXPECT_EQ((*job)["runs"], 2);
    // Both runs append to the same logs, one line each, in order.
    EXPECT_EQ(readFile(root() / "Library" / "Logs" / "Echo.log"), "echoed first\nechoed second\n");
    EXPECT_EQ(readFile(root() / "Library" / "Logs" / "Echo.error.log"), "done\ndone\n");

    // Removing the property list unloads the job and its socket.
    fs::remove(root() / "Library" / "LaunchDaemons" / (service + ".plist"));
    // By the next listing the removed file's job is gone, together with its socket.
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));
    EXPECT_FALSE(fs::exists(root() / "run" / "xpc" / (service + ".sock")));
}

// Each bad job reaches outside the root in its own way: .. past /, a symlink to the host's
// /bin/echo, a relative program path, and a log path with .. in it. None may load or get a socket,
// while the good job beside them loads.
TEST_F(LaunchdTest, RefusesJobsWhosePathsLeaveTheRoot) {
    fs::create_symlink("/bin/echo", root() / "usr" / "libexec" / "outside");
    const std::pair<std::string, std::string> bad[] = {
        {"com.kelvara.test.dotdot", arguments({"/usr/../../bin/echo"})},
        {"com.kelvara.test.symlink", "<key>Program</key><string>/usr/libexec/outside</string>"},
        {"com.kelvara.test.relative", "<key>Program</key><string>usr/libexec/testjob</string>"},
        {"com.kelvara.test.log",
         "<key>Program</key><string>/usr/libexec/testjob</string>"
         "<key>StandardOutPath</key><string>/Library/../../escaped.log</string>"},
    };
    for (const auto& [label, keys] : bad) {
        writeAdministrators(root() / "Library" / "LaunchDaemons" / (label + ".plist"), plist(label, keys, label));
    }
    writeAdministrators(root() / "Library" / "LaunchDaemons" / "com.kelvara.test.good.plist",
                        plist("com.kelvara.test.good", "<key>Program</key><string>/usr/libexec/testjob</string>",
                              "com.kelvara.test.good"));
    auto list = jobs(daemon_);
    EXPECT_TRUE(jobNamed(list, "com.kelvara.test.good")) << list.dump();
    for (const auto& [label, keys] : bad) {
        EXPECT_FALSE(jobNamed(list, label)) << label;
        EXPECT_FALSE(fs::exists(root() / "run" / "xpc" / (label + ".sock"))) << label;
    }
}

TEST_F(LaunchdTest, RefusesAndNamesPropertyListsWhoseTextIsNotText) {
    const std::string program = "<key>Program</key><string>/usr/libexec/testjob</string>";
    // A binary property list built with libplist, whose MachServices key holds é;
    // test_support::binaryPlistWithNulsForEAcute turns it into the bytes for the service-utf16-nul
    // case.
    plist_t utf16 = plist_new_dict();
    plist_dict_set_item(utf16, "Label", plist_new_string("com.kelvara.test.utf16"));
    plist_dict_set_item(utf16, "Program", plist_new_string("/usr/libexec/testjob"));
    plist_t services = plist_new_dict();
    plist_dict_set_item(services, "com.kelvara.test.utf16\xC3\xA9", plist_new_bool(1));
    plist_dict_set_item(utf16, "MachServices", services);
    // Each entry pairs a file name with a list whose label, service, program or argument holds a
    // NUL or bytes that are not UTF-8. The s suffix keeps the NULs inside the strings.
    const std::pair<std::string, std::string> bad[] = {
        {"label-nul", plist("com.kelvara.test.label\0nul"s, program, "com.kelvara.test.label")},
        {"service-utf16-nul", test_support::binaryPlistWithNulsForEAcute(utf16)},
        {"service-not-utf8", plist("com.kelvara.test.service", program, "com.kelvara.test.service\x9F\x90" "x")},
        {"program-nul", plist("com.kelvara.test.program", "<key>Program</key><string>/usr/libexec/testjob\0x</string>"s,
                              "com.kelvara.test.program")},
        {"argument-ff", plist("com.kelvara.test.argument", arguments({"/usr/libexec/testjob", "\xFF"}),
                              "com.kelvara.test.argument")},
    };
    for (const auto& [name, bytes] : bad) {
        writeAdministrators(root() / "Library" / "LaunchDaemons" / (name + ".plist"), bytes);
    }
    writeAdministrators(root() / "Library" / "LaunchDaemons" / "good.plist",
                        plist("com.kelvara.test.good", program, "com.kelvara.test.good"));
    auto list = jobs(daemon_);
    EXPECT_TRUE(jobNamed(list, "com.kelvara.test.good")) << list.dump();
    // Only the good job is listed: every damaged file is refused as a whole.
    EXPECT_EQ(list.size(), 1u) << list.dump();
    const std::string log = readFile(root() / "Library" / "Logs" / "kelvara-simd.log");
    for (const auto& [name, bytes] : bad) {
        const auto file = root() / "Library" / "LaunchDaemons" / (name + ".plist");
        // The log must name each refused file by its full path and then by its file name, for
        // example "not loading <root>/Library/LaunchDaemons/label-nul.plist: label-nul.plist: ".
        EXPECT_NE(log.find("not loading " + file.string() + ": " + name + ".plist: "), std::string::npos) << log;
    }
}

TEST_F(LaunchdTest, DaemonHoldsThePrivilegedChannelAndItsChildrenRunPmsetAsRoot) {
    auto before = pmset({"-g", "custom"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // Before any job runs, low-power mode is off for both sources.
    EXPECT_EQ(before.out, "Battery Power:\n lowpowermode         0\nAC Power:\n lowpowermode         0\n");

    const std::string service = "com.kelvara.test.root";
    writeAdministrators(root() / "Library" / "LaunchDaemons" / (service + ".plist"),
                        plist(service, arguments({"/usr/libexec/testjob", "privileged", service}), service, "Root"));
    // The job exists but has not run yet; the ask below starts it.
    ASSERT_TRUE(jobNamed(jobs(daemon_), service));
    // On for both sources through the channel, then off for AC by the child pmset.
    EXPECT_EQ(ask(root(), service, ""), "channel=ok pmset=0");

    auto custom = pmset({"-g", "custom"});
    // The job's channel request set both sources to 1, and the child pmset set AC back to 0;
    // pmset=0 in the answer means the child ran as root.
    EXPECT_EQ(custom.out, "Battery Power:\n lowpowermode         1\nAC Power:\n lowpowermode         0\n");
    // live shows the setting of the source in use. On AC it is 0; after the tool unplugs the
    // adapter it is battery's 1.
    auto live = pmset({"-g", "live"});
    EXPECT_EQ(live.out, "System-wide power settings:\nCurrently in use:\n lowpowermode         0\n");  // on AC
    ASSERT_EQ(daemon_.tool({"adapter", "out"}).exitCode, 0);
    live = pmset({"-g", "live"});
    EXPECT_EQ(live.out, "System-wide power settings:\nCurrently in use:\n lowpowermode         1\n");

    // The test process is nobody's child: not root.
    auto refused = pmset({"-a", "lowpowermode", "0"});
    // The test process is not a child of the privileged job, so pmset refuses it with exit 1.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "pmset: must be run as root\n");
    // The refused call changed nothing.
    EXPECT_EQ(pmset({"-g", "custom"}).out, custom.out);
    auto status = nlohmann::json::parse(daemon_.tool({"status", "--json"}).out);
    // The daemon's status agrees with pmset's settings.
    EXPECT_EQ(status["lowPowerMode"], (nlohmann::json{{"battery", true}, {"adapter", false}}));

    // No arguments, the value 2, the unknown flag -x and the unknown view bogus all fail with 1.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-a", "lowpowermode", "2"}, {"-x", "lowpowermode", "1"}, {"-g", "bogus"}}) {
        EXPECT_EQ(pmset(args).exitCode, 1);
    }
}

TEST_F(LaunchdTest, ThePrivilegedChannelIsServedWhenEveryPlaceIsTaken) {
    const std::string service = "com.kelvara.test.root";
    writeAdministrators(root() / "Library" / "LaunchDaemons" / (service + ".plist"),
                        plist(service, arguments({"/usr/libexec/testjob", "privileged", service}), service, "Root"));
    ASSERT_TRUE(jobNamed(jobs(daemon_), service));
    // Processes holding their share each, subscribed: none makes room.
    constexpr std::size_t kShare = SocketServer::kMaxSessionsPerProcess;
    std::vector<std::unique_ptr<HeldConnections>> holders;
    for (std::size_t i = 0; i < SocketServer::kMaxSessions / kShare; ++i) {
        holders.push_back(std::make_unique<HeldConnections>(daemon_.socketPath(), kShare, "subscribe"));
        // Each holder must report all its connections answered; otherwise the places were not all
        // taken and the test would prove nothing.
        ASSERT_EQ(holders.back()->open(), static_cast<int>(kShare));
    }
    // A fresh tool call that finds no place confirms the limit is reached before the job is asked.
    ASSERT_NE(daemon_.tool({"status"}).exitCode, 0) << "every place should be taken";

    // The daemon's channel, and the pmset it runs as root, still get through.
    EXPECT_EQ(ask(root(), service, ""), "channel=ok pmset=0");
}

TEST_F(LaunchdTest, LoadsFromLaunchDaemonsOnlyWhatRootWheelOwnsAndOnlyItsOwnerCanWrite) {
    const std::string service = "com.kelvara.test.owned";
    const fs::path file = root() / "Library" / "LaunchDaemons" / (service + ".plist");
    writeFile(file, plist(service, arguments({"/usr/libexec/testjob", "echo", service}), service, "Echo"));
    fs::permissions(file, fs::perms(0644));
    // The test process wrote the file, so the test user owns it and it is not loaded.
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));  // the user's file

    // root owns the file, but the group staff is not wheel, so it is still refused.
    ASSERT_EQ(chown("root:staff", file).exitCode, 0);
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));
    // Group write permission makes even a root:wheel file refused.
    fs::permissions(file, fs::perms(0664));
    ASSERT_EQ(chown("root:wheel", file).exitCode, 0);
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));  // the group may write it
    fs::permissions(file, fs::perms(0644));
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));  // a change since the chown: the user's again

    ASSERT_EQ(chown("root:wheel", file).exitCode, 0);
    auto list = jobs(daemon_);
    auto job = jobNamed(list, service);
    ASSERT_TRUE(job) << list.dump();
    // sourceOwner and programOwner read as owner:group followed by the octal mode.
    EXPECT_EQ((*job)["sourceOwner"], "root:wheel 644");
    EXPECT_EQ((*job)["programOwner"], "root:wheel 755");

    // The program must stay the administrator's: one the user replaced does not start.
    fs::remove(root() / "usr" / "libexec" / "testjob");
    // The copy is a new file owned by the test user, replacing the administrator's program under
    // the same path.
    fs::copy_file(KELVARA_LAUNCHD_TEST_JOB, root() / "usr" / "libexec" / "testjob");
    // The job stays listed but its program is not started, so nothing echoes the ping and Echo.log
    // stays empty.
    EXPECT_NE(ask(root(), service, "ping"), "ping");
    list = jobs(daemon_);
    ASSERT_TRUE(jobNamed(list, service));
    EXPECT_EQ((*jobNamed(list, service))["programOwner"], "user 755");
    EXPECT_EQ(readFile(root() / "Library" / "Logs" / "Echo.log"), "");
}

TEST_F(LaunchdTest, ChownAndLaunchctlNeedRoot) {
    const fs::path file = root() / "Library" / "LaunchDaemons" / "com.kelvara.test.user.plist";
    writeFile(file, plist("com.kelvara.test.user", "<key>Program</key><string>/usr/libexec/testjob</string>",
                          "com.kelvara.test.user"));
    // The root's own chown, run as the user, refuses with "Operation not permitted" and exit 1.
    auto chowned = runInRoot("usr/sbin/chown", {"root:wheel", file.string()});
    EXPECT_EQ(chowned.exitCode, 1);
    EXPECT_EQ(chowned.err, "chown: " + file.string() + ": Operation not permitted\n");
    EXPECT_EQ(daemon_.tool({"sudo", "chown", "root", "/etc/passwd"}).exitCode, 1);  // outside the Mac

    // Each of these needs root; run as the user, launchctl fails with 1 and its own message.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"bootstrap", "system", file.string()}, "Bootstrap failed: Operation not permitted\n"},
        {{"bootout", "system/com.kelvara.test.user"}, "Boot-out failed: Operation not permitted\n"},
        {{"kickstart", "-k", "system/com.kelvara.test.user"}, "Kickstart failed: Operation not permitted\n"},
    };
    for (const auto& [args, err] : refused) {
        auto r = runInRoot("bin/launchctl", args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.err, err);
    }
    // Malformed calls: no command, an unknown command, a target without a domain, the gui domain,
    // an unknown kickstart flag and an empty label. Each exits with 64, the usage-error status.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"bogus"}, {"bootout", "com.kelvara.test.user"}, {"bootstrap", "gui/501", file.string()},
             {"kickstart", "-x", "system/a"}, {"kickstart", "system/"}}) {
        EXPECT_EQ(runInRoot("bin/launchctl", args).exitCode, 64);
    }
}

std::string adminScript(const std::string& command) {
    std::string escaped;
    for (char c : command) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "do shell script \"" + escaped + "\" with administrator privileges";
}

TEST_F(LaunchdTest, AdministratorPromptRunsTheCommandAsRootWithTheMachinesLaunchctl) {
    const std::string label = "com.kelvara.test.admin";
    const fs::path file = root() / "Library" / "LaunchDaemons" / (label + ".plist");
    writeFile(root() / "tmp" / "job.plist", plist(label, arguments({"/usr/libexec/testjob", "echo", label}), label));
    fs::create_directories(file.parent_path());
    // One chain copies the list, sets mode 644 and root:wheel, bootstraps and kickstarts the job.
    // With && it stops at the first failure, so "installed" prints only if every step ran.
    const std::string install = "cp '" + (root() / "tmp" / "job.plist").string() + "' '" + file.string() +
                                "' && chmod 644 '" + file.string() + "' && chown root:wheel '" + file.string() +
                                "' && launchctl bootstrap system '" + file.string() +
                                "' && launchctl kickstart -k system/" + label + " && echo installed";

    // The tool decides how the next administrator prompt is answered: cancel here, approve below.
    ASSERT_EQ(daemon_.tool({"admin-prompt", "cancel"}).exitCode, 0);
    auto cancelled = runInRoot("usr/bin/osascript", {"-e", adminScript(install)});
    EXPECT_EQ(cancelled.exitCode, 1);
    // The error names the range 0 to the script's length and ends with the cancel code -128; the
    // install never ran.
    EXPECT_EQ(cancelled.err, "0:" + std::to_string(adminScript(install).size()) +
                                 ": execution error: User canceled. (-128)\n");
    EXPECT_FALSE(fs::exists(file));

    ASSERT_EQ(daemon_.tool({"admin-prompt", "approve"}).exitCode, 0);
    auto installed = runInRoot("usr/bin/osascript", {"-e", adminScript(install)});
    ASSERT_EQ(installed.exitCode, 0) << installed.err << installed.out;
    EXPECT_EQ(installed.out, "installed\n");
    auto list = jobs(daemon_);
    auto job = jobNamed(list, label);
    ASSERT_TRUE(job) << list.dump();
    EXPECT_EQ((*job)["runs"], 1);  // started by the kickstart, before any connection
    EXPECT_EQ((*job)["sourceOwner"], "root:wheel 644");
    EXPECT_EQ(ask(root(), label, "hello"), "hello");

    // A booted-out job stays out although its property list is still there.
    auto bootout = runInRoot("usr/bin/osascript", {"-e", adminScript("launchctl bootout system/" + label)});
    ASSERT_EQ(bootout.exitCode, 0) << bootout.err;
    EXPECT_FALSE(jobNamed(jobs(daemon_), label));
    // The second boot-out finds no job and fails with "No such process".
    auto again = runInRoot("usr/bin/osascript", {"-e", adminScript("launchctl bootout system/" + label)});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("execution error: Boot-out failed: No such process (1)"), std::string::npos) << again.err;
    // Bootstrap brings the job back from the same file that stayed in place.
    auto back = runInRoot("usr/bin/osascript", {"-e", adminScript("launchctl bootstrap system " + file.string())});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_TRUE(jobNamed(jobs(daemon_), label));

    // The output and status of the command, and the string's escapes.
    auto quoted = runInRoot("usr/bin/osascript", {"-e", adminScript("printf '%s' \"a\\\\b \\$HOME\"")});
    // adminScript's escapes are undone before the shell runs. Inside the shell's double quotes,
    // two backslashes give one and \$ gives a literal $, so the output is a\b $HOME plus the
    // newline osascript adds.
    EXPECT_EQ(quoted.out, "a\\b $HOME\n");
    // A failing command's stderr and status show up as "execution error: oops (3)", and osascript
    // exits with 1.
    auto failed = runInRoot("usr/bin/osascript", {"-e", adminScript("echo oops >&2; exit 3")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("execution error: oops (3)"), std::string::npos) << failed.err;
    // Refused: do shell script without administrator privileges, any other AppleScript, and a
    // string with an escape other than \" or \\.
    for (const auto& script : {std::string("do shell script \"true\""), std::string("display dialog \"x\""),
                               std::string("do shell script \"a\\q\" with administrator privileges")}) {
        EXPECT_EQ(runInRoot("usr/bin/osascript", {"-e", script}).exitCode, 1) << script;
    }
}

TEST_F(LaunchdTest, ABootstrapRightAfterThePlacementLoadsTheJobOnceAndABootOutWaitsForItsEnd) {
    const std::string label = "com.kelvara.test.placed";
    const fs::path file = root() / "Library" / "LaunchDaemons" / (label + ".plist");
    writeAdministrators(file, plist(label, arguments({"/usr/libexec/testjob", "linger", label}), label));
    ASSERT_TRUE(jobNamed(jobs(daemon_), label));  // the folder scan found it before the bootstrap
    ASSERT_EQ(daemon_.tool({"admin-prompt", "approve"}).exitCode, 0);
    auto admin = [&](const std::string& command) { return runInRoot("usr/bin/osascript", {"-e", adminScript(command)}); };
    // The folder scan already loaded this job, yet the first bootstrap succeeds; only the second
    // reports it as already loaded.
    auto bootstrapped = admin("launchctl bootstrap system '" + file.string() + "'");
    EXPECT_EQ(bootstrapped.exitCode, 0) << bootstrapped.err;
    auto twice = admin("launchctl bootstrap system '" + file.string() + "'");
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_NE(twice.err.find("service already loaded"), std::string::npos) << twice.err;

    // A process that stays past SIGTERM: the boot-out answers once it is gone.
    ASSERT_EQ(admin("launchctl kickstart system/" + label).exitCode, 0);
    auto list = jobs(daemon_);
    ASSERT_TRUE(jobNamed(list, label));
    // The linger job ignores SIGTERM, so the boot-out can only finish after the job is killed.
    const int pid = (*jobNamed(list, label))["pid"].get<int>();
    ASSERT_GT(pid, 0);
    auto out = admin("launchctl bootout system/" + label);
    ASSERT_EQ(out.exitCode, 0) << out.err;
    // /proc/<pid> is gone right after the boot-out returns, which shows the boot-out waited for
    // the process to end.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << "the booted-out job still runs";
}

TEST_F(LaunchdTest, AProgramSwappedAroundTheStartNeverRunsWithThePrivilegedChannel) {
    const std::string service = "com.kelvara.test.swapped";
    const fs::path daemons = root() / "Applications" / "Own.app" / "Contents" / "Library" / "LaunchDaemons";
    fs::create_directories(daemons);
    const fs::path program = daemons / "testjob";
    const fs::path signedCopy = daemons / "signed";
    const fs::path other = daemons / "other";
    fs::copy_file(KELVARA_LAUNCHD_TEST_JOB, signedCopy);
    // The same code and one byte more, never signed: its runs tell themselves apart.
    fs::copy_file(signedCopy, other);
    std::ofstream(other, std::ios::app) << '\n';
    for (const auto& f : {signedCopy, other}) fs::permissions(f, fs::perms(0755));
    ASSERT_EQ(daemon_.tool({"sudo", "sign", signedCopy.string(), "--identifier", service, "--team", "TEAM123456",
                            "--developer-id"})
                  .exitCode,
              0);
    const auto otherSize = std::to_string(fs::file_size(other));
    // The hard link makes program the same file as the signed copy; the swapper then replaces
    // program by rename, so program always names one whole file.
    ASSERT_EQ(::link(signedCopy.c_str(), program.c_str()), 0);
    writeFile(daemons / (service + ".plist"),
              plist(service,
                    "<key>BundleProgram</key><string>Contents/Library/LaunchDaemons/testjob</string>" +
                        arguments({"testjob", "identify", service}),
                    service, "Swapped"));
    platform::sim::SimServiceManagement sm(root());
    auto registered = sm.registerDaemon("/Applications/Own.app/Contents/Library/LaunchDaemons/" + service + ".plist");
    ASSERT_TRUE(registered.ok) << registered.error;

    // The other program takes the signed one's place and back, as fast as it goes.
    std::atomic<bool> swapping{true};
    std::thread swapper([&] {
        const fs::path placing = daemons / "placing";
        while (swapping) {
            for (const auto& f : {other, signedCopy}) {
                // link then rename swaps program's target in one step, over and over, while starts
                // happen.
                if (::link(f.c_str(), placing.c_str()) == 0) ::rename(placing.c_str(), program.c_str());
            }
        }
    });
    // Each connection starts the program anew (launchd spaces the starts).
    constexpr int kStarts = 10;
    int withChannel = 0;
    for (int start = 0; start < kStarts; ++start) {
        const std::string answer = ask(root(), service, "");
        EXPECT_EQ(answer.rfind("channel=", 0), 0u) << answer;
        // If the answer holds other's size together with channel=ok, the unsigned program got the
        // channel.
        EXPECT_NE(answer, "channel=ok size=" + otherSize) << "start " << start << " ran the swapped program";
        withChannel += answer.rfind("channel=ok", 0) == 0;
    }
    swapping = false;
    swapper.join();
    // Recorded, not checked: how many starts hit the signed copy depends on timing.
    RecordProperty("startsWithTheChannel", withChannel);
}

TEST_F(LaunchdTest, SignedExecutableGivesTheIdentityOfItsRunningProcess) {
    // The administrator's sign with --developer-id gives /bin/sleep this identifier and team.
    auto signedTool = daemon_.tool({"sudo", "sign", "/bin/sleep", "--identifier", "com.kelvara.test.sleeper", "--team",
                                    "TEAM123456", "--developer-id"});
    ASSERT_EQ(signedTool.exitCode, 0) << signedTool.err;

    pid_t sleeper = startExecuted({"/bin/sleep", "60"});
    ASSERT_GT(sleeper, 0);
    platform::sim::SimCodeSigning codeSigning(root());
    auto identity = codeSigning.identityOfProcess(sleeper);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->identifier, "com.kelvara.test.sleeper");
    EXPECT_EQ(identity->teamIdentifier, "TEAM123456");
    EXPECT_TRUE(platform::CodeRequirement::isSatisfied(kRequirementText, identity));
    EXPECT_FALSE(codeSigning.identityOfProcess(::getpid()));  // the test binary is unsigned
    // pid 0 gives no identity.
    EXPECT_FALSE(codeSigning.identityOfProcess(0));

    // A development signature of the same bytes replaces it and no longer passes.
    ASSERT_EQ(daemon_.tool({"sudo", "sign", "/bin/sleep", "--identifier", "com.kelvara.test.sleeper", "--team",
                            "TEAM123456"})
                  .exitCode,
              0);
    // Re-signing without --developer-id keeps the identifier and team, but the requirement now
    // fails.
    identity = codeSigning.identityOfProcess(sleeper);
    ASSERT_TRUE(identity);
    EXPECT_FALSE(platform::CodeRequirement::isSatisfied(kRequirementText, identity));

    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    // Once the process is killed and reaped it has no identity.
    EXPECT_FALSE(codeSigning.identityOfProcess(sleeper));
    // Signing a file that does not exist fails.
    EXPECT_NE(daemon_.tool({"sudo", "sign", "/nonexistent", "--identifier", "x", "--team", "T"}).exitCode, 0);
}

TEST_F(LaunchdTest, ASignatureDoesNotSurviveAChangeInPlace) {
    const fs::path program = root() / "sleep-copy";
    fs::copy_file("/bin/sleep", program);
    ASSERT_EQ(daemon_.tool({"sudo", "sign", program.string(), "--identifier", "com.kelvara.test.sleeper", "--team",
                            "TEAM123456", "--developer-id"})
                  .exitCode,
              0);
    platform::sim::SimCodeSigning codeSigning(root());
    auto identityWhileRunning = [&] {
        pid_t running = startExecuted({program.string(), "60"});
        auto identity = codeSigning.identityOfProcess(running);
        ::kill(running, SIGKILL);
        ::waitpid(running, nullptr, 0);
        return identity;
    };
    // Signed and unchanged, the running copy has its identity.
    ASSERT_TRUE(identityWhileRunning());

    // One byte of the section headers, which nothing reads to run the
    // program; same size, and the modification time put back.
    struct stat before{};
    ASSERT_EQ(::stat(program.c_str(), &before), 0);
    int fd = ::open(program.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char last = 0;
    // Flips the lowest bit of the last byte, for example 0x41 to 0x40.
    ASSERT_EQ(::pread(fd, &last, 1, before.st_size - 1), 1);
    last = static_cast<char>(last ^ 1);
    ASSERT_EQ(::pwrite(fd, &last, 1, before.st_size - 1), 1);
    // Putting back the access and modification times leaves size and times as they were, so only
    // the content reveals the change.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    EXPECT_FALSE(identityWhileRunning());
}

TEST_F(LaunchdTest, OnlyTheAdministratorSignsForATeam) {
    const std::string sleeper = "com.kelvara.test.sleeper";
    // Without sudo, signing for a team is refused.
    auto forTeam = daemon_.tool({"sign", "/bin/sleep", "--identifier", sleeper, "--team", "TEAM123456", "--developer-id"});
    EXPECT_EQ(forTeam.exitCode, 1);
    EXPECT_NE(forTeam.err.find("needs the administrator"), std::string::npos) << forTeam.err;

    // Anyone may sign for themselves: the signature names no team and
    // chains to nothing, so no requirement of ours accepts it.
    auto selfSigned = daemon_.tool({"sign", "/bin/sleep", "--identifier", sleeper});
    ASSERT_EQ(selfSigned.exitCode, 0) << selfSigned.err;
    EXPECT_NE(selfSigned.out.find("self-signed"), std::string::npos) << selfSigned.out;
    pid_t running = startExecuted({"/bin/sleep", "60"});
    ASSERT_GT(running, 0);
    auto identity = platform::sim::SimCodeSigning(root()).identityOfProcess(running);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->identifier, sleeper);
    // The self-signed identity has no team and no anchor, so the requirement fails.
    EXPECT_EQ(identity->teamIdentifier, "");
    EXPECT_FALSE(identity->anchorAppleGeneric);
    EXPECT_FALSE(platform::CodeRequirement::isSatisfied(kRequirementText, identity));

    // Nor can anyone but the administrator take a team's signature off the
    // same bytes.
    ASSERT_EQ(daemon_.tool({"sudo", "sign", "/bin/sleep", "--identifier", sleeper, "--team", "TEAM123456",
                            "--developer-id"})
                  .exitCode,
              0);
    // This copy has the same bytes as /bin/sleep, which now carries the team's signature; signing
    // the copy as the user would replace that signature.
    fs::copy_file("/bin/sleep", root() / "sleep-copy");
    auto replaced = daemon_.tool({"sign", (root() / "sleep-copy").string(), "--identifier", "com.example.mine"});
    EXPECT_EQ(replaced.exitCode, 1);
    EXPECT_NE(replaced.err.find("only the administrator can replace"), std::string::npos) << replaced.err;
    running = startExecuted({"/bin/sleep", "60"});
    ASSERT_GT(running, 0);
    identity = platform::sim::SimCodeSigning(root()).identityOfProcess(running);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    // /bin/sleep still passes, so the refused sign left the team's signature in place.
    EXPECT_TRUE(platform::CodeRequirement::isSatisfied(kRequirementText, identity));

    // A relative path is the caller's, not the administrator's.
    const fs::path folder = root() / "usr" / "libexec";
    // ./testjob is resolved against the shell's folder set by cd, so the tool must report the
    // absolute path under usr/libexec.
    auto relative = runProgram({"/bin/sh", "-c",
                                "cd " + folder.string() + " && exec " + KELVARA_SIM_BINARY + " --root " +
                                    root().string() + " sudo sign ./testjob --identifier " + sleeper +
                                    " --team TEAM123456"});
    EXPECT_EQ(relative.exitCode, 0) << relative.err;
    EXPECT_EQ(relative.out.rfind((folder / "testjob").string() + ": signed as " + sleeper + " (team TEAM123456)", 0),
              0u)
        << relative.out;
}

TEST_F(LaunchdTest, ServiceManagementRegistersASignedDaemonFromTheAppBundle) {
    using platform::DaemonServiceStatus;
    const std::string service = "com.kelvara.test.sm";
    const fs::path bundle = root() / "Applications" / "Test.app";
    const fs::path daemons = bundle / "Contents" / "Library" / "LaunchDaemons";
    fs::create_directories(daemons);
    fs::copy_file(KELVARA_LAUNCHD_TEST_JOB, daemons / "testjob");
    writeFile(daemons / (service + ".plist"),
              plist(service,
                    "<key>BundleProgram</key><string>Contents/Library/LaunchDaemons/testjob</string>" +
                        arguments({"testjob", "echo", service}),
                    service, "Registered"));
    const std::string macPlist = "/Applications/Test.app/Contents/Library/LaunchDaemons/" + service + ".plist";

    platform::sim::SimServiceManagement sm(root());
    // A list that does not exist is NotFound; an existing one that was never registered is
    // NotRegistered.
    EXPECT_EQ(sm.daemonStatus("/Applications/Test.app/Contents/Library/LaunchDaemons/missing.plist"),
              DaemonServiceStatus::NotFound);
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::NotRegistered);

    // An unsigned program is refused, and its status stays unchanged.
    auto unsignedResult = sm.registerDaemon(macPlist);
    EXPECT_FALSE(unsignedResult.ok);
    EXPECT_NE(unsignedResult.error.find("not signed"), std::string::npos) << unsignedResult.error;
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::NotRegistered);

    ASSERT_EQ(daemon_.tool({"sudo", "sign", (daemons / "testjob").string(), "--identifier", service, "--team",
                            "TEAM123456", "--developer-id"})
                  .exitCode,
              0);
    auto registered = sm.registerDaemon(macPlist);
    ASSERT_TRUE(registered.ok) << registered.error;
    // Registering a signed program loads the job at once, so the ask below starts it.
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::Enabled);
    EXPECT_EQ(ask(root(), service, "ping"), "ping");
    EXPECT_EQ(readFile(root() / "Library" / "Logs" / "Registered.log"), "echoed ping\n");

    ASSERT_TRUE(sm.unregisterDaemon(macPlist).ok);
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::NotRegistered);
    EXPECT_FALSE(fs::exists(root() / "run" / "xpc" / (service + ".sock")));
    // Unregistering removes the job and its socket; a second unregister has nothing to remove and
    // fails.
    EXPECT_FALSE(sm.unregisterDaemon(macPlist).ok);

    // With approval required the registration waits, unloaded, for the user's switch.
    ASSERT_EQ(daemon_.tool({"approval", "required"}).exitCode, 0);
    ASSERT_TRUE(sm.registerDaemon(macPlist).ok);
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::RequiresApproval);
    // While approval is required, registering again succeeds and still waits, with no job loaded.
    EXPECT_TRUE(sm.registerDaemon(macPlist).ok);
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::RequiresApproval);
    EXPECT_FALSE(jobNamed(jobs(daemon_), service));
    // Approving a service that is not waiting fails.
    EXPECT_EQ(daemon_.tool({"approve", "com.kelvara.test.other"}).exitCode, 1);
    auto approved = daemon_.tool({"approve", service});
    ASSERT_EQ(approved.exitCode, 0) << approved.err;
    EXPECT_EQ(sm.daemonStatus(macPlist), DaemonServiceStatus::Enabled);
    EXPECT_EQ(ask(root(), service, "again"), "again");
    EXPECT_EQ(daemon_.tool({"approve", service}).exitCode, 1);  // nothing waits any more
}

TEST_F(LaunchdTest, ARegisteredDaemonHoldsThePrivilegedChannelOnlyWhileItsSignatureVerifies) {
    const std::string service = "com.kelvara.test.selfsigned";
    const fs::path daemons = root() / "Applications" / "Own.app" / "Contents" / "Library" / "LaunchDaemons";
    fs::create_directories(daemons);
    fs::copy_file(KELVARA_LAUNCHD_TEST_JOB, daemons / "testjob");
    writeFile(daemons / (service + ".plist"),
              plist(service,
                    "<key>BundleProgram</key><string>Contents/Library/LaunchDaemons/testjob</string>" +
                        arguments({"testjob", "privileged", service}),
                    service, "SelfSigned"));
    // Signed by the user, without sudo or a team: the signature is self-signed.
    ASSERT_EQ(daemon_.tool({"sign", (daemons / "testjob").string(), "--identifier", service}).exitCode, 0);
    platform::sim::SimServiceManagement sm(root());
    auto registered = sm.registerDaemon("/Applications/Own.app/Contents/Library/LaunchDaemons/" + service + ".plist");
    // Registration accepts the self-signed program, but the job still starts without the channel.
    ASSERT_TRUE(registered.ok) << registered.error;

    // Neither the channel nor root for its children.
    EXPECT_EQ(ask(root(), service, ""), "channel=none pmset=1");
    EXPECT_EQ(pmset({"-g", "custom"}).out, "Battery Power:\n lowpowermode         0\nAC Power:\n lowpowermode         0\n");

    // Signed through the administrator, the next start has both.
    ASSERT_EQ(daemon_.tool({"sudo", "sign", (daemons / "testjob").string(), "--identifier", service, "--team",
                            "TEAM123456", "--developer-id"})
                  .exitCode,
              0);
    // The new signature takes effect at the next start, which this ask triggers.
    EXPECT_EQ(ask(root(), service, ""), "channel=ok pmset=0");
}

}  // namespace
}  // namespace kelvara::sim::testing
