// The fake encoder's own records (FAKE_ENCODER_LOG, or FAKE_ENCODER_CONVERSION_LOG
// for its conversions alone): when each of its runs started and ended, for
// tests that count how many ran at once.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace cw::test {

struct EncoderRecord {
    std::string what; // "start" or "end"
    int pid;
    long long ns;
};

inline std::vector<EncoderRecord> ReadEncoderRecords(const std::string& path) {
    std::vector<EncoderRecord> records;
    std::ifstream in(path);
    EncoderRecord r;
    while (in >> r.what >> r.pid >> r.ns)
        records.push_back(r);
    return records;
}

// The most encoders alive at one moment, from their own start and end records.
inline int MostAlive(const std::vector<EncoderRecord>& records) {
    std::vector<EncoderRecord> sorted = records;
    std::sort(sorted.begin(), sorted.end(), [](const EncoderRecord& a, const EncoderRecord& b) {
        return a.ns != b.ns ? a.ns < b.ns : a.what == "end"; // an end before a start at the same time
    });
    int alive = 0, most = 0;
    for (const EncoderRecord& r : sorted) {
        alive += r.what == "start" ? 1 : -1;
        most = std::max(most, alive);
    }
    return most;
}

} // namespace cw::test
