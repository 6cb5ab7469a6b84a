/*
 * Steps over a file's top-level boxes by seeking, loads the moov box alone into memory and
 * descends from it through trak, mdia, minf, stbl and stsd to a video track's first sample entry.
 * A track that lacks one of these levels is passed over and the next one tried. When none yields
 * an entry, the result keeps Found false.
 */
#include "media/Mp4Boxes.h"

#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/TL_System.h"

namespace cw {

namespace {

// The moov box is read whole; one larger than this is not a file we made.
constexpr uint64_t kMaxMoovBytes = 64ull << 20;

// Big-endian, the high byte first: 00 00 01 0A gives 266. The caller makes sure that the bytes are
// there; more than 8 would not fit the result.
uint64_t Be(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Type and Body point into the buffer that was parsed and own nothing, so a Box is usable only
// while that buffer lives.
struct Box {
    std::string_view Type;
    const unsigned char* Body = nullptr;
    uint64_t Size = 0; // of the body
};

// The boxes in [data, data + size), in order; a box running past the end ends the list.
std::vector<Box> Children(const unsigned char* data, uint64_t size) {
    std::vector<Box> boxes;
    uint64_t at = 0;
    while (at + 8 <= size) {
        uint64_t boxSize = Be(data + at, 4);
        uint64_t header = 8;
        // Size 1 says that the real size is in the 8 bytes after the type, which makes the header
        // 16 bytes long.
        if (boxSize == 1) {
            if (at + 16 > size)
                break;
            boxSize = Be(data + at + 8, 8);
            header = 16;
        } else if (boxSize == 0) {
            // Size 0 means that the box reaches to the end of the enclosing range.
            boxSize = size - at;
        }
        // The size counts the header too, so a smaller one is malformed; refusing it also
        // guarantees that `at` moves on. Comparing with size - at cannot wrap, as at + boxSize
        // could with a 64-bit size.
        if (boxSize < header || boxSize > size - at)
            break;
        boxes.push_back({std::string_view(reinterpret_cast<const char*>(data + at + 4), 4),
                         data + at + header, boxSize - header});
        at += boxSize;
    }
    return boxes;
}

const Box* Child(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.Type == type)
            return &b;
    return nullptr;
}

// A visual sample entry: 8 bytes of the sample entry, 70 of the visual part, then its boxes.
constexpr uint64_t kVisualEntryHeader = 78;

bool ReadSampleEntry(const Box& entry, Mp4VideoCoding& coding) {
    if (entry.Size < kVisualEntryHeader)
        return false;
    coding.SampleEntry = std::string(entry.Type);
    for (const Box& config : Children(entry.Body + kVisualEntryHeader, entry.Size - kVisualEntryHeader)) {
        if (config.Type == "avcC" && config.Size >= 4) {
            // A body starting 01 64 00 28 gives profile 100 and level 40.
            coding.ProfileIdc = config.Body[1];
            coding.LevelIdc = config.Body[3];
            return true;
        }
        if (config.Type == "hvcC" && config.Size >= 13) {
            // The low five bits are the profile; the upper three hold the profile space and tier.
            // 0x21 gives 1.
            coding.ProfileIdc = config.Body[1] & 0x1F;
            coding.LevelIdc = config.Body[12];
            return true;
        }
    }
    // Profile and level stay 0, yet the caller counts the entry as found.
    return true; // an entry without a configuration we know (mp4v)
}

Mp4VideoCoding FromMoov(const unsigned char* data, uint64_t size) {
    Mp4VideoCoding coding;
    for (const Box& trak : Children(data, size)) {
        if (trak.Type != "trak")
            continue;
        const Box* mdia = Child(Children(trak.Body, trak.Size), "mdia");
        if (mdia == nullptr)
            continue;
        const std::vector<Box> inMdia = Children(mdia->Body, mdia->Size);
        const Box* hdlr = Child(inMdia, "hdlr");
        // hdlr: version and flags, pre-defined, then the handler type.
        if (hdlr == nullptr || hdlr->Size < 12 ||
            std::string_view(reinterpret_cast<const char*>(hdlr->Body + 8), 4) != "vide")
            continue;
        const Box* minf = Child(inMdia, "minf");
        const Box* stbl = minf != nullptr ? Child(Children(minf->Body, minf->Size), "stbl") : nullptr;
        const Box* stsd = stbl != nullptr ? Child(Children(stbl->Body, stbl->Size), "stsd") : nullptr;
        // stsd: version and flags, the entry count, then the entries.
        if (stsd == nullptr || stsd->Size < 8)
            continue;
        const std::vector<Box> entries = Children(stsd->Body + 8, stsd->Size - 8);
        // Only the first entry is looked at. One too short leaves `coding` untouched, so the next
        // track starts from defaults.
        if (!entries.empty() && ReadSampleEntry(entries.front(), coding)) {
            coding.Found = true;
            return coding;
        }
    }
    return coding;
}

} // namespace

Mp4VideoCoding ReadMp4VideoCoding(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    uint64_t at = 0;
    unsigned char header[16];
    while (in.read(reinterpret_cast<char*>(header), 8)) {
        uint64_t size = Be(header, 4);
        uint64_t headerSize = 8;
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(header + 8), 8))
                break;
            size = Be(header + 8, 8);
            headerSize = 16;
        }
        const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
        if (size != 0 && size < headerSize)
            break;
        if (type == "moov") {
            // With size 0 the length is not known here, so the read asks for the maximum.
            const uint64_t body = size == 0 ? kMaxMoovBytes : size - headerSize;
            if (body > kMaxMoovBytes)
                break;
            std::vector<unsigned char> data(static_cast<size_t>(body));
            in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(body));
            // The count actually read bounds the parsing, since the file may end before `body`
            // bytes.
            return FromMoov(data.data(), static_cast<uint64_t>(in.gcount()));
        }
        if (size == 0)
            break;
        // `at` is the offset of the next box from the start of the file: after a 32-byte first box
        // the seek goes to 32. Media data is thus skipped unread.
        at += size;
        in.seekg(static_cast<std::streamoff>(at));
    }
    return {};
}

} // namespace cw
