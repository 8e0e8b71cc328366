#include "platform/discchoice.h"

#include "catalogue/catalogue.h"
#include "platform/detachedthread.h"
#include "platform/pathtext.h"

#include <QFileDialog>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

namespace fs = std::filesystem;

namespace {

using Answers = std::vector<std::optional<bool>>;

// The answers of `roots` to whether each holds a catalogue, each asked on a thread of its own;
// a root that has not answered by `limit` has no answer. Returns early once `enough` (when
// given) says the answers so far settle the question. A thread the volume keeps is left: it
// holds only what it asks about and where to put the answer.
Answers AskAll(const std::vector<fs::path>& roots, std::chrono::milliseconds limit,
               const std::function<bool(const Answers&)>& enough = {})
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable answered;
        std::vector<std::optional<bool>> holds;
        size_t left = 0;
    };
    auto answers = std::make_shared<Shared>();
    answers->holds.resize(roots.size());
    answers->left = roots.size();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (size_t k = 0; k < roots.size(); ++k)
        RunDetached([answers, k, root = roots[k]] {
            const bool holds = catalogue::HoldsCatalogue(root);
            const std::lock_guard lock(answers->mutex);
            answers->holds[k] = holds;
            --answers->left;
            answers->answered.notify_all();
        });
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_until(
        lock, deadline, [&] { return answers->left == 0 || (enough && enough(answers->holds)); });
    return answers->holds;
}

} // namespace

std::optional<fs::path> ChooseDisc(const std::vector<MountedVolume>& volumes,
                                   std::chrono::milliseconds limit)
{
    std::vector<fs::path> local, network;
    for (const MountedVolume& v : volumes)
        (v.network ? network : local).push_back(v.root);
    const Answers holds = AskAll(local, limit);
    std::vector<fs::path> removable, fixed;
    for (size_t k = 0, n = 0; k < volumes.size(); ++k) {
        if (volumes[k].network) continue;
        if (holds[n++].value_or(false))
            (volumes[k].removable ? removable : fixed).push_back(volumes[k].root);
    }
    // A disc in the drive wins over a copy of one on a fixed volume; two of either are asked
    // about. A copy on another machine comes last.
    if (removable.empty() && fixed.empty() && !network.empty()) {
        const Answers remote = AskAll(network, limit);
        for (size_t k = 0; k < network.size(); ++k)
            if (remote[k].value_or(false)) fixed.push_back(network[k]);
    }
    const auto& candidates = removable.empty() ? fixed : removable;
    if (candidates.size() == 1) return candidates.front();
    return std::nullopt;
}

std::optional<fs::path> FindDisc()
{
    // The first folder, in their order, that holds a catalogue: settled once one answers yes
    // and every folder before it has answered no, without waiting for those after it.
    const auto settled = [](const Answers& holds) {
        for (const std::optional<bool>& answer : holds) {
            if (!answer) return false;
            if (*answer) return true;
        }
        return false;
    };
    const std::vector<fs::path> started = StartFolders();
    const Answers holds = AskAll(started, kStartFolderAnswerLimit, settled);
    // Past the time limit, a folder that has not answered counts as holding nothing.
    for (size_t k = 0; k < started.size(); ++k)
        if (holds[k].value_or(false)) return started[k];
    return ChooseDisc(MountedVolumes());
}

std::optional<fs::path> AskForDiscFolder(const fs::path& startAt)
{
    const QString folder =
        QFileDialog::getExistingDirectory(nullptr, QString::fromUtf8("Выберите папку диска"),
                                          PathText(startAt), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    return PathOfText(folder);
}

} // namespace platform
