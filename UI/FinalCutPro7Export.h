#pragma once
// The project as a Final Cut Pro 7 XML edit ("xmeml" version 5): one
// sequence whose video track holds a still-image clip per exported panel
// image and, when asked, the project's audio tracks with their clips.

#include "Core/ProjectSettings.h"

#include <cstdint>
#include <map>
#include <string>

class Project;

class FinalCutPro7Export {
public:
    static constexpr const char* kXmemlVersion = "5";

    // Writes the edit to path (through path + ".temp", moved into place once
    // complete). panelImages maps each exported panel's uuid to the image
    // file name written beside path. With audio the timing is custom. The
    // sequence lasts as long as the mapped panels laid end to end, or, with
    // audio, to the end of a later sound, which keeps its project frames.
    // False, with a line appended to errors, when the file cannot be written.
    static bool exportXMLSequence(const Project& project, const std::string& path,
                                  const std::map<std::string, std::string>& panelImages, ProjectPlaybackType timing,
                                  bool video, bool audio, std::string& errors);

    // A clip time in microseconds as the nearest frame at fps.
    static int64_t frameOfTime(long long microseconds, int fps);
    // "file://localhost" and the path, percent-encoded but for "/", "\" and ":".
    static std::string fileURL(const std::string& path);
    // The uuid without its braces, upper-cased.
    static std::string upperUuid(const std::string& uuid);
};
