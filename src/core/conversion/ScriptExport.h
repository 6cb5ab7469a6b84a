// A batch conversion written as a script instead of run: the Windows batch
// format as the program has always written it, or a POSIX shell script when
// the chosen name ends in ".sh".
#pragma once

#include <string>
#include <vector>

#include "conversion/ArgumentBuilder.h"

namespace cw {

enum class ScriptKind { Bat, Sh };

// Sh for a name ending in ".sh" (any letter case), else Bat.
ScriptKind ScriptKindFor(const std::string& fileName);

// False for a path that no script line can hold (a line break in it).
bool ScriptCanHoldPath(const std::string& path);
// The same for one kind of script: a batch file also cannot hold a double
// quote (it would end the quoted path and let the rest reach cmd unquoted).
bool ScriptCanHoldPath(const std::string& path, ScriptKind kind);

// Collects the lines of one script during a script run.
class ScriptBuilder {
public:
    explicit ScriptBuilder(ScriptKind kind);

    ScriptKind Kind() const { return kind_; }
    // The lines before the files: the encoder and the six groups as variables.
    void SetHeader(const std::string& encoderPath, const ParamGroups& groups);
    // One encoder call; the paths must pass ScriptCanHoldPath.
    void AddFile(const std::string& inputPath, const std::string& outputPath);
    // The same with the groups fitted to this file: a group that differs from
    // the header's is written out on the line instead of its variable.
    void AddFile(const std::string& inputPath, const std::string& outputPath, const ParamGroups& groups);
    // The whole script: every line ended by CR LF (Bat) or LF (Sh), the final
    // prompt included, no byte order mark.
    std::string Text() const;

private:
    ScriptKind kind_;
    std::vector<std::string> head_;
    std::vector<std::string> files_;
    ParamGroups header_;
};

// Writes the script in place of any file of that name; a shell script gets its
// executable bits. Throws std::system_error.
void SaveScript(const std::string& fileName, const ScriptBuilder& script);

} // namespace cw
