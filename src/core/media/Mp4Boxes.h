// What an MP4, MOV or M4A file's own boxes say of its first video track's
// coding: the sample entry's tag and the profile and level its decoder
// configuration (avcC, hvcC) declares. The encoder's description of a file
// names the profile but not the level, which a device decides by.
#pragma once

#include <string>

namespace cw {

struct Mp4VideoCoding {
    bool Found = false;
    std::string SampleEntry; // "avc1", "hvc1", "hev1", "mp4v"
    int ProfileIdc = 0;
    int LevelIdc = 0; // H.264: 10 x the level (40); HEVC: 30 x the level (153)
};

// Reads the boxes up to the first video sample entry; Found is false for a
// file that is not of this family, has no such entry, or is cut short.
Mp4VideoCoding ReadMp4VideoCoding(const std::string& path);

} // namespace cw
