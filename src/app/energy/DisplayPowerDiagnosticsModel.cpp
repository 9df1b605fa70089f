/*
 * Holds the display-power diagnostics state: the last snapshot, whether a read is running, and
 * whether the candidate list is expanded. `refresh` runs the blocking read on a serial queue and
 * posts the result back through the main executor, guarded by a weak lifetime token. `content`
 * turns the current state into the texts and flags the view lays out.
 */
#include "app/energy/DisplayPowerDiagnosticsModel.h"

#include "base/Format.h"

namespace kelvara::app {

namespace {

// The process's utility queue for diagnostics; it outlives every view.
std::shared_ptr<SerialQueue> utilityQueue() {
    // The heap copy is never deleted, so this shared queue is not destroyed at exit. Each model
    // that takes it holds another reference.
    static auto* queue = new std::shared_ptr<SerialQueue>(std::make_shared<SerialQueue>("DisplayPowerDiagnostics"));
    return *queue;
}

}  // namespace

DisplayPowerDiagnosticsModel::DisplayPowerDiagnosticsModel(Executor& main, Read read, Executor* workExecutor)
    : main_(main),
      read_(std::move(read)),
      queue_(workExecutor ? std::make_shared<SerialQueue>("DisplayPowerDiagnostics", *workExecutor) : utilityQueue()) {}

// A read still running uses the main executor and the platform, both of
// which may go right after the view: it ends before the model does.
DisplayPowerDiagnosticsModel::~DisplayPowerDiagnosticsModel() {
    // Nothing is waited for when no read is pending. The empty task goes through the same queue as
    // the read.
    if (loading_) queue_->sync([] {});
}

void DisplayPowerDiagnosticsModel::refresh() {
    // This guard is what allows only one refresh at a time. loading_ is cleared only when a result
    // is posted back.
    if (loading_) return;
    loading_ = true;
    // Emitting before the read lets the view show the disabled "读取中…" button at once.
    changed.emit();
    // The read function is copied into the task and the main executor is taken by reference. The
    // task holds only a weak lifetime token, not ownership of the model.
    queue_->async([read = read_, &main = main_, alive = lifetime_.weak(), self = this] {
        auto snapshot = read();
        main.post([alive, self, snapshot = std::move(snapshot)] {
            // If the model has gone, `self` dangles, so the result is dropped before anything is
            // touched.
            if (alive.expired()) return;
            self->snapshot_ = snapshot;
            self->loading_ = false;
            self->changed.emit();
        });
    });
}

void DisplayPowerDiagnosticsModel::setExpanded(bool expanded) {
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    changed.emit();
}

std::string DisplayPowerDiagnosticsModel::valueText(const SMCKeyMetadata& candidate) {
    // A decoded value wins over any status and is shown to four decimals.
    if (candidate.decodedValue) return format("%.4f（归属未验证）", *candidate.decodedValue);
    switch (candidate.status) {
        case SMCCapabilityStatus::keyAbsent: return "键未提供";
        case SMCCapabilityStatus::permissionDenied: return "读取权限不足";
        case SMCCapabilityStatus::unsupportedType: return "类型暂不支持";
        default: return "暂不可读";
    }
}

DisplayPowerDiagnosticsModel::Content DisplayPowerDiagnosticsModel::content() const {
    Content c;
    c.buttonTitle = loading_ ? "读取中…" : "只读刷新";
    c.buttonEnabled = !loading_;
    c.expanded = expanded_;
    // Before the first snapshot only the intro and the button are filled in. The candidate group
    // stays hidden.
    if (!snapshot_) {
        c.intro = "被动检测显示器及候选来源，不调整亮度。";
        return c;
    }
    for (const auto& d : snapshot_->displays) {
        DisplayBlock block;
        block.title = d.title();
        block.symbol = d.builtIn ? "laptopcomputer" : "display";
        block.note = d.builtIn ? "尚未验证独立的屏幕/背光功率来源。" : "主机显示链路不等于外接屏自身的耗电。";
        c.displays.push_back(std::move(block));
    }
    // The "no displays" note appears only when listing succeeded and found none. A failed listing
    // shows the topology message instead.
    if (snapshot_->displays.empty() && !snapshot_->topologyError) c.noDisplays = "暂无活动显示器。";
    if (snapshot_->topologyError) c.topologyError = "显示器拓扑暂不可读，请稍后刷新。";
    // Once any snapshot exists the candidate group is shown, even if it has no rows.
    c.hasCandidateGroup = true;
    for (const auto& candidate : snapshot_->candidates) c.candidates.push_back({candidate.key, valueText(candidate)});
    return c;
}

}  // namespace kelvara::app
