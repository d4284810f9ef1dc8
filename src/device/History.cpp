#include "device/History.h"

#include <algorithm>
#include <map>
#include <utility>

#include "device/PhoneEffects.h"
#include "platform/storage/Journal.h"

namespace mxbdevice {

namespace {

// A switch under way: its process's record lines, and the phone's settings from before them.
struct OpenSwitch {
    PreviewRun run;
    PhoneSettings before;
    PhoneSettings after;
    std::vector<PhoneEffect> once;
    bool recording = true;  // the process's last line was a record: the next one is the same run's
    std::int64_t seq = 0;   // its first record's place in the journal
};

// The mode a run left current: that of its last step that made one current.
int ModeAfter(const PreviewRun& run, int before) {
    for (auto step = run.steps.rbegin(); step != run.steps.rend(); ++step)
        if (step->applies)
            return step->current;
    return run.steps.empty() ? before : run.steps.back().current;
}

}  // namespace

Preview HistoryFromJournal(std::int64_t from, std::int64_t until) {
    Preview history;
    history.from = from;
    history.until = until;
    history.past = true;
    history.modeNames = ModeNames();
    history.appointments = AppointmentsBetween(from, until);

    std::vector<std::pair<std::int64_t, PreviewRun>> runs;  // each with its place in the journal
    std::map<long, OpenSwitch> open;
    PhoneSettings phone;  // as the journal tells it, from nothing
    auto close = [&](std::map<long, OpenSwitch>::iterator it) {
        OpenSwitch& done = it->second;
        done.run.effects = SettingChanges(done.before, done.after);
        done.run.effects.insert(done.run.effects.end(), done.once.begin(), done.once.end());
        runs.emplace_back(done.seq, std::move(done.run));
        open.erase(it);
    };
    for (const platform::JournalLine& line : platform::ReadJournal(0)) {
        auto it = open.find(line.pid);
        if (std::optional<PreviewStep> step = JournalSwitchStep(line)) {
            if (it != open.end() && !it->second.recording) {
                close(it);
                it = open.end();
            }
            if (it == open.end()) {
                OpenSwitch started{{}, phone, phone, {}, true, line.seq};
                // A run's steps say when it ran; a choice's record is its own moment.
                started.run.ms = step->ran ? step->ran : step->ms;
                it = open.emplace(line.pid, std::move(started)).first;
            }
            it->second.run.steps.push_back(std::move(*step));
            continue;
        }
        (void)FollowJournalLine(line, phone);
        if (it != open.end()) {
            it->second.recording = false;
            if (auto effect = FollowJournalLine(line, it->second.after))
                it->second.once.push_back(std::move(*effect));
        }
    }
    while (!open.empty())
        close(open.begin());
    // In the journal's order, which is the order they happened in: a person's choice is
    // recorded to the second, so a run earlier in that second may carry a later moment.
    std::sort(runs.begin(), runs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    int current = 0;
    for (auto& placed : runs) {
        PreviewRun& run = placed.second;
        run.before = current;
        run.after = current = ModeAfter(run, current);
        if (run.ms < from)
            history.initialMode = current;
        else if (run.ms <= until)
            history.runs.push_back(std::move(run));
    }
    history.started = static_cast<int>(history.runs.size());
    return history;
}

Preview PastAndComing(Preview past, const Preview& coming) {
    past.until = coming.until;
    past.past = false;
    past.runs.insert(past.runs.end(), coming.runs.begin(), coming.runs.end());
    past.started += coming.started;
    past.ending = coming.ending;
    past.appointments = AppointmentsBetween(past.from, past.until);
    return past;
}

}  // namespace mxbdevice
