// Texts of the device targets: the line each shows beside its name, and the
// profile list's heading for them.
#pragma once

#include "text/Lang.h"

namespace cw::txt {

inline constexpr LangText TargetApple2160p60Hevc{
    "iPhone 8 and later, iPad Pro, Apple TV 4K: HEVC up to 4K at 60 frames, HDR kept, surround track",
    "iPhone 8 i nowsze, iPad Pro, Apple TV 4K: HEVC do 4K przy 60 klatkach, HDR zachowany, ścieżka "
    "przestrzenna"};
inline constexpr LangText TargetApple1080p60{
    "iPad, Apple TV 4th generation and later: H.264 up to 1080p at 60 frames, surround track",
    "iPad, Apple TV 4. generacji i nowsze: H.264 do 1080p przy 60 klatkach, ścieżka przestrzenna"};
inline constexpr LangText TargetApple1080p30{
    "iPhone 5 and later, Apple TV 3rd generation: H.264 up to 1080p at 30 frames, surround track",
    "iPhone 5 i nowsze, Apple TV 3. generacji: H.264 do 1080p przy 30 klatkach, ścieżka przestrzenna"};
inline constexpr LangText TargetApple720p30{
    "iPhone 4 and 4S, iPad 1 and 2, Apple TV 2nd generation: H.264 up to 720p at 30 frames",
    "iPhone 4 i 4S, iPad 1 i 2, Apple TV 2. generacji: H.264 do 720p przy 30 klatkach"};
inline constexpr LangText TargetApple540p30{
    "iPhone 3GS, iPod touch 1 to 3, Apple TV 1st generation: H.264 up to 960x540 at 30 frames",
    "iPhone 3GS, iPod touch 1–3, Apple TV 1. generacji: H.264 do 960x540 przy 30 klatkach"};
inline constexpr LangText TargetIpod480p{
    "iPod classic and nano with video: H.264 Baseline up to 640x480 at 30 frames",
    "iPod classic i nano z wideo: H.264 Baseline do 640x480 przy 30 klatkach"};
inline constexpr LangText TargetAppleMusicAac{
    "Music app and every iPod: AAC at 256 kbit/s in M4A, tags and cover kept",
    "Aplikacja Muzyka i każdy iPod: AAC 256 kbit/s w M4A, znaczniki i okładka zachowane"};
inline constexpr LangText TargetAppleLossless{
    "Music app: Apple Lossless in M4A, bit depth and rate kept, tags and cover kept",
    "Aplikacja Muzyka: Apple Lossless w M4A, głębia bitowa i częstotliwość zachowane, znaczniki i "
    "okładka zachowane"};

// The list items of the targets: the name, then the line ("apple-1080p30 - iPhone 5 ...").
inline constexpr LangText TargetItemSeparator{" - ", " - "};
// The CLI's error for an unknown name, before the name.
inline constexpr LangText UnknownTarget{"Unknown target: ", "Nieznany cel: "};

} // namespace cw::txt
