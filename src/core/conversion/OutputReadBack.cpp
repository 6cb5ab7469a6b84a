#include "conversion/OutputReadBack.h"

#include <chrono>
#include <string>
#include <utility>

namespace cw {

void OutputReadBack::Turn() {
    if (batch_.valid()) {
        if (batch_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        batch_.get(); // an error of the probe passes on
    }
    if (waiting_.empty() || stop_)
        return;
    batch_ = std::async(std::launch::async, [this, files = std::exchange(waiting_, {})] { Read(files); });
}

void OutputReadBack::StopAndWait() {
    stop_ = true;
    if (batch_.valid())
        batch_.wait();
}

// On the batch's own thread: every file gets its read-back, an empty one
// where the encoder said nothing of it (stopped, or an error).
void OutputReadBack::Read(const std::vector<FileEncode*>& files) {
    std::vector<std::string> paths;
    for (const FileEncode* f : files)
        paths.push_back(f->WrittenFile());
    std::vector<bool> arrived(files.size(), false);
    const auto handOver = [&](size_t k, const TMediaInfo& info, ProbeEnd) {
        files[k]->ReadBackArrived(info);
        arrived[k] = true;
    };
    const auto settleTheRest = [&] {
        for (size_t k = 0; k < files.size(); ++k)
            if (!arrived[k])
                files[k]->ReadBackArrived(TMediaInfo{});
    };
    std::vector<TMediaInfo> infos;
    try {
        encoder_.ProbeMany(
            paths, infos, [this] { return !stop_ && !control_.AbortRequested(); }, handOver);
    } catch (...) {
        settleTheRest();
        throw;
    }
    settleTheRest();
}

} // namespace cw
