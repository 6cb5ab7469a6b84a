// clipwright-cli --slurm: the run planned here as a local run plans it, then
// handed to a Slurm cluster as one array job, one task per file, each task
// this program converting its one file to its planned name. Slurm places,
// retries and accounts; this side follows the tasks and reports as a local
// run does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TerminalListener.h"
#include "conversion/RunRequest.h"

namespace cw::cli {

struct SlurmOptions {
    std::optional<std::string> Partition;
    // Tasks running at once; 0 leaves it to the cluster.
    int AtOnce = 0;
};

// Submits, follows and sums up the run; the exit status of a local run.
int RunSlurm(const RunRequest& rq, const SlurmOptions& options, OutputMode mode, TerminalListener& terminal);

// The arguments of task `task` of the job whose folder is the current one.
bool ReadSlurmTask(const std::string& task, std::vector<std::string>& args, std::string& error,
                   Language lang);

} // namespace cw::cli
