#pragma once
// What the display-power diagnostics show, and their refresh: the snapshot
// is read off the main thread, one refresh at a time; the model waits for a
// read still running when it goes, and a result arriving after that touches
// nothing. The texts are the localisation keys the view looks up.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/energy/DisplayPowerReader.h"
#include "base/Executor.h"
#include "base/Lifetime.h"
#include "base/SerialQueue.h"
#include "base/Signal.h"

namespace kelvara::app {

class DisplayPowerDiagnosticsModel {
public:
    using Read = std::function<DisplayPowerDiagnosticSnapshot()>;

    struct DisplayBlock {
        std::string title;
        std::string symbol;  // "laptopcomputer" built in, "display" external
        std::string value = "未提供";
        std::string note;
    };
    struct CandidateRow {
        std::string key;
        std::string value;
    };
    struct Content {
        std::string header = "显示器独立计量";
        std::string buttonTitle;
        bool buttonEnabled = true;
        // Before the first snapshot.
        std::optional<std::string> intro;
        std::vector<DisplayBlock> displays;
        std::optional<std::string> noDisplays;
        std::optional<std::string> topologyError;
        bool hasCandidateGroup = false;
        std::string candidateTitle = "传感器候选（未参与功率合计）";
        bool expanded = false;
        std::vector<CandidateRow> candidates;
        std::string candidateNote =
            "以上是未验证的原始候选数值，单位和归属尚未确认，不能当作显示器1的瓦数。";
    };

    // read runs on workExecutor when given (tests), else on a utility queue.
    DisplayPowerDiagnosticsModel(Executor& main, Read read, Executor* workExecutor = nullptr);
    ~DisplayPowerDiagnosticsModel();
    DisplayPowerDiagnosticsModel(const DisplayPowerDiagnosticsModel&) = delete;
    DisplayPowerDiagnosticsModel& operator=(const DisplayPowerDiagnosticsModel&) = delete;

    // Does nothing while a refresh runs.
    void refresh();
    void setExpanded(bool expanded);
    bool loading() const { return loading_; }
    bool expanded() const { return expanded_; }
    const std::optional<DisplayPowerDiagnosticSnapshot>& snapshot() const { return snapshot_; }

    Content content() const;
    static std::string valueText(const SMCKeyMetadata& candidate);

    // Any of the three pieces of state changed.
    Signal<> changed;

private:
    Executor& main_;
    Read read_;
    std::shared_ptr<SerialQueue> queue_;
    std::optional<DisplayPowerDiagnosticSnapshot> snapshot_;
    bool loading_ = false;
    bool expanded_ = false;
    Lifetime lifetime_;
};

}  // namespace kelvara::app
