#pragma once
// What the automatic setup waits with. The setup runs on the user-interface thread and waits
// there between its steps; tests put a clock of their own in its place. [user-interface thread]
class SetupClock {
public:
    virtual void Sleep(int milliseconds) = 0;

protected:
    ~SetupClock() = default;
};

// The real clock. On the thread of a running Qt application it goes on handling every event
// but user input while it waits, so windows keep painting, preview frames and message boxes
// keep showing and the desktop never takes the program for hung, while the dialogs take no
// input until the setup ends (input that arrives meanwhile is handled afterwards). Elsewhere
// it simply sleeps.
SetupClock& RealSetupClock();
