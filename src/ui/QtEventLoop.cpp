#include "ui/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <map>

namespace ui {

namespace {

class QtEventLoop final : public platform::EventLoopImplementation {
  public:
    QtEventLoop() {
        // One timer stands for the earliest platform timer, another for the queued messages:
        // both end in ServeQueue(), which does nothing while a GetMessageW is running further up
        // (that caller then takes the messages itself), so either may fire at any time.
        timerSource_.setSingleShot(true);
        timerSource_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timerSource_, &QTimer::timeout, [this] { Serve(); });
        serveSoon_.setSingleShot(true);
        serveSoon_.setInterval(0);
        QObject::connect(&serveSoon_, &QTimer::timeout, [this] { Serve(); });
        // Pump's round ends at this timer when nothing else comes first.
        pumpLimit_.setSingleShot(true);
        pumpLimit_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pumpLimit_, &QTimer::timeout, [] {});
    }

    ~QtEventLoop() override {
        for (auto& [fd, source] : sources_)
            Retire(source);
    }

    void WatchReadable(int fd, std::function<void()> onReadable) override {
        auto it = sources_.find(fd);
        if (it != sources_.end()) {
            it->second.handler = std::move(onReadable);
            return;
        }
        Source& source = sources_[fd];
        source.handler = std::move(onReadable);
        source.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QSocketNotifier* notifier = source.notifier;
        QObject::connect(notifier, &QSocketNotifier::activated, [this, fd, notifier] {
            auto found = sources_.find(fd);
            // Unwatched, or watched anew with another notifier, since the readiness was seen.
            if (found == sources_.end() || found->second.notifier != notifier)
                return;
            activity_ = true;
            std::function<void()> handler = found->second.handler;  // it may unwatch itself
            handler();
        });
    }

    void Unwatch(int fd) override {
        auto it = sources_.find(fd);
        if (it == sources_.end())
            return;
        Retire(it->second);
        sources_.erase(it);
    }

    void Pump(int timeoutMs) override {
        int timeout = woken_ ? 0 : timeoutMs;
        woken_ = false;
        int due = platform::NextTimerDueMs();
        if (due >= 0 && (timeout < 0 || due < timeout))
            timeout = due;
        activity_ = false;
        // Whatever Qt has ready (window events included) is handled without waiting; only when
        // none of the platform's sources had anything does the round wait for the next event.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (activity_ || timeout == 0)
            return;
        if (woken_) {
            woken_ = false;
            return;
        }
        if (timeout > 0)
            pumpLimit_.start(timeout);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        pumpLimit_.stop();
    }

    void Wake() override {
        woken_ = true;
        if (!serveSoon_.isActive())
            serveSoon_.start();
        Arm();
    }

  private:
    struct Source {
        std::function<void()> handler;
        QSocketNotifier* notifier = nullptr;
    };

    // A notifier may be retired from inside its own signal: it is switched off at once and
    // deleted once control is back in the loop.
    static void Retire(Source& source) {
        if (!source.notifier)
            return;
        source.notifier->setEnabled(false);
        source.notifier->deleteLater();
        source.notifier = nullptr;
    }

    // Only Pump consumes woken_: a Serve() that runs inside a GetMessageW's round does nothing,
    // and that round must still see that something was queued.
    void Serve() {
        platform::ServeQueue();
        Arm();
    }

    void Arm() {
        int due = platform::NextTimerDueMs();
        if (due < 0) {
            timerSource_.stop();
        } else {
            timerSource_.start(due);
        }
    }

    std::map<int, Source> sources_;
    QTimer timerSource_;
    QTimer serveSoon_;
    QTimer pumpLimit_;
    bool woken_ = false;
    bool activity_ = false;
};

}  // namespace

std::unique_ptr<platform::EventLoopImplementation> MakeQtEventLoop() {
    return std::make_unique<QtEventLoop>();
}

}  // namespace ui
