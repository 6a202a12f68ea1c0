#include "paper/Save_Schedule.h"

void Save_Schedule::Begin() {
    if (!Waiting()) nWaitingMs = 0;
    nQuietMs = 0;
}

void Save_Schedule::Touched() {
    if (!bEnabled) return;
    Begin();
    bOpen = true;
}

void Save_Schedule::Stepped() {
    if (!bEnabled) return;
    Begin();
    bOpen = false;
    bDirty = true;
}

bool Save_Schedule::Tick(int64_t ms) {
    if (!Waiting()) return false;
    if (ms > 0) {
        nQuietMs += ms;
        nWaitingMs += ms;
    }
    return nQuietMs >= kRestMs || nWaitingMs >= kLongestMs;
}

void Save_Schedule::Saved() {
    bOpen = false;
    bDirty = false;
    nQuietMs = 0;
    nWaitingMs = 0;
}
