/*
 * Tests MessageBoxW as it routes through whatever presenter SetMessageBoxPresenter installed. With
 * no presenter it prints the caption and text to standard error and answers IDOK. A
 * MessageBoxRecorder takes boxes ahead of the presenter and gives its own answer. QueuedPresenter
 * runs a UI thread of its own that takes queued boxes, publishes the one it shows and either
 * answers it or leaves it open. ReleaseWaitingMessageBoxes, MessageBoxReleaseScope and removing
 * the presenter each answer open boxes IDOK and pass them to Dismiss. The fixture clears the
 * presenter after each test, so no presenter leaks into the next one.
 */
#include "platform/user/MessageBoxPresenter.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/WinUser.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// Stands in for the UI layer: boxes presented from other threads queue up for a UI thread of
// its own, which answers each with a chosen button unless told to leave them open.
class QueuedPresenter : public platform::MessageBoxPresenter {
public:
    // The thread starts in the constructor body. m_ui is declared last, so every member the thread
    // uses is already initialized by the time it runs.
    explicit QueuedPresenter(int answer, bool answerBoxes = true)
        : m_answer(answer)
        , m_answerBoxes(answerBoxes)
    {
        m_ui = std::thread([this] { RunUiThread(); });
    }
    // m_quit is set under the mutex before the notify, so the UI thread cannot miss the wake-up.
    // The thread returns without draining the queue, and join waits for it.
    ~QueuedPresenter() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_ui.join();
    }

    // Present only queues the box and returns. The answer comes later from the UI thread, so the
    // MessageBoxW caller keeps waiting until then.
    void Present(const std::shared_ptr<platform::PendingMessageBox>& box) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(box);
        }
        m_changed.notify_all();
    }
    void Dismiss(const std::shared_ptr<platform::PendingMessageBox>& box) override
    {
        std::lock_guard lock(m_mutex);
        m_dismissed.push_back(box);
    }

    // Waits until the UI thread shows a box and gives it.
    std::shared_ptr<platform::PendingMessageBox> WaitForShownBox()
    {
        std::unique_lock lock(m_mutex);
        // m_shown only ever changes to a newer box and is never cleared. Once a box has been
        // shown, later calls return at once with the most recent one.
        m_changed.wait(lock, [this] { return m_shown != nullptr; });
        return m_shown;
    }
    std::vector<std::shared_ptr<platform::PendingMessageBox>> Dismissed()
    {
        std::lock_guard lock(m_mutex);
        return m_dismissed;
    }

private:
    void RunUiThread()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Quit is checked first, so shutdown wins over boxes still in the queue.
            m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            auto box = m_queue.front();
            m_queue.pop_front();
            m_shown = box;
            // Wakes WaitForShownBox. The box is answered while the mutex is still held.
            m_changed.notify_all();
            if (m_answerBoxes)
                box->Answer(m_answer);
        }
    }

    const int m_answer;
    const bool m_answerBoxes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<platform::PendingMessageBox>> m_queue;
    std::vector<std::shared_ptr<platform::PendingMessageBox>> m_dismissed;
    std::shared_ptr<platform::PendingMessageBox> m_shown;
    bool m_quit = false;
    std::thread m_ui;
};

// Presents on the calling thread, as the UI layer does when MessageBoxW is called on the UI
// thread: the box is answered before Present returns.
class InPlacePresenter : public platform::MessageBoxPresenter {
public:
    void Present(const std::shared_ptr<platform::PendingMessageBox>& box) override { box->Answer(IDYES); }
    void Dismiss(const std::shared_ptr<platform::PendingMessageBox>&) override { }
};

class MessageBoxTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetMessageBoxPresenter(nullptr); }
};

TEST_F(MessageBoxTest, WithoutPresenterWritesToStandardErrorAndAnswersOk)
{
    testing::internal::CaptureStderr();
    // The text is written as UTF-8 after "caption: ". The second call, with null caption and text,
    // prints "Error: " and an empty text.
    EXPECT_EQ(
        MessageBoxW(nullptr, L"/home/u/Bild\u00e4.jpg", L"Could not load Background image", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_ICONSTOP), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Could not load Background image: /home/u/Bild\xc3\xa4.jpg\nError: \n");
}

TEST_F(MessageBoxTest, RecorderSeesEveryBoxFromEveryThreadAndAnswersIt)
{
    auto presenter = std::make_shared<QueuedPresenter>(IDCANCEL);
    platform::SetMessageBoxPresenter(presenter);
    // The recorder's answer, IDNO, wins over the presenter's IDCANCEL. SetAnswer then changes what
    // the next box gets, including a box raised on another thread.
    platform::MessageBoxRecorder recorder(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"first", L"Error", MB_OK | MB_ICONSTOP), IDNO);
    recorder.SetAnswer(IDOK);
    EXPECT_EQ(
        std::async(std::launch::async, [] { return MessageBoxW(nullptr, L"second", L"Title", MB_OK); }).get(),
        IDOK);

    const auto boxes = recorder.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"first");
    EXPECT_EQ(boxes[0].caption, L"Error");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(boxes[1].text, L"second");
    EXPECT_EQ(boxes[1].type, MB_OK);
}

TEST_F(MessageBoxTest, CallerOnAnotherThreadWaitsForTheUiThreadsAnswer)
{
    auto presenter = std::make_shared<QueuedPresenter>(IDCANCEL);
    platform::SetMessageBoxPresenter(presenter);
    // The worker thread blocks inside MessageBoxW until the UI thread answers the box with
    // IDCANCEL.
    auto answer = std::async(std::launch::async,
        [] { return MessageBoxW(nullptr, L"text", L"caption", MB_OKCANCEL | MB_ICONEXCLAMATION); });
    const auto shown = presenter->WaitForShownBox();
    EXPECT_EQ(shown->Text(), L"text");
    EXPECT_EQ(shown->Caption(), L"caption");
    EXPECT_EQ(shown->Type(), MB_OKCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(answer.get(), IDCANCEL);
}

TEST_F(MessageBoxTest, CallerOnTheUiThreadGetsTheAnswerOfTheBoxShownInPlace)
{
    platform::SetMessageBoxPresenter(std::make_shared<InPlacePresenter>());
    EXPECT_EQ(MessageBoxW(nullptr, L"question", L"caption", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, ReleaseAnswersWaitingCallersOkAndClosesTheirBoxes)
{
    // With answering turned off, the box stays open until something releases it.
    auto presenter = std::make_shared<QueuedPresenter>(IDCANCEL, false);
    platform::SetMessageBoxPresenter(presenter);
    auto answer
        = std::async(std::launch::async, [] { return MessageBoxW(nullptr, L"stuck", L"c", MB_OKCANCEL); });
    const auto shown = presenter->WaitForShownBox();

    platform::ReleaseWaitingMessageBoxes();
    EXPECT_EQ(answer.get(), IDOK);
    ASSERT_EQ(presenter->Dismissed().size(), 1u);
    EXPECT_EQ(presenter->Dismissed()[0], shown);
    // The user's click that arrives after the release changes nothing.
    EXPECT_FALSE(shown->Answer(IDCANCEL));
    // A release with nobody waiting has nothing to close.
    platform::ReleaseWaitingMessageBoxes();
    EXPECT_EQ(presenter->Dismissed().size(), 1u);
}

TEST_F(MessageBoxTest, ReleaseScopeAnswersWaitingAndNewBoxesUntilItEnds)
{
    auto presenter = std::make_shared<QueuedPresenter>(IDCANCEL, false);
    platform::SetMessageBoxPresenter(presenter);
    auto waiting = std::async(std::launch::async, [] { return MessageBoxW(nullptr, L"stuck", L"c", MB_OK); });
    presenter->WaitForShownBox();
    {
        // Constructing the scope already answers the box left open before it, which is why
        // waiting.get() returns.
        const platform::MessageBoxReleaseScope stopping;
        EXPECT_EQ(waiting.get(), IDOK);
        // Raised while the scope lives: answered at once, never presented.
        auto during = std::async(std::launch::async, [] { return MessageBoxW(nullptr, L"late", L"c", MB_OK); });
        EXPECT_EQ(during.get(), IDOK);
    }
    // Only the box shown before the scope was dismissed. The box raised during the scope never
    // reached Present.
    EXPECT_EQ(presenter->Dismissed().size(), 1u);
    // After the scope, boxes are shown and wait for the user again.
    auto next = std::make_shared<QueuedPresenter>(IDCANCEL);
    platform::SetMessageBoxPresenter(next);
    EXPECT_EQ(MessageBoxW(nullptr, L"again", L"c", MB_OKCANCEL), IDCANCEL);
}

TEST_F(MessageBoxTest, RemovingThePresenterReleasesItsWaitingBoxes)
{
    auto presenter = std::make_shared<QueuedPresenter>(IDCANCEL, false);
    platform::SetMessageBoxPresenter(presenter);
    auto answer = std::async(std::launch::async, [] { return MessageBoxW(nullptr, L"stuck", L"c", MB_OK); });
    presenter->WaitForShownBox();

    // Removing the presenter answers its open box IDOK and dismisses it.
    platform::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(answer.get(), IDOK);
    EXPECT_EQ(presenter->Dismissed().size(), 1u);
}

} // namespace
