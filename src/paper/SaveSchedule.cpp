#include "paper/SaveSchedule.h"

void SaveSchedule::Begin() {
    if (!Waiting()) nWaitingMs = 0;
    nQuietMs = 0;
}

void SaveSchedule::Touched() {
    if (!Enabled()) return;
    Begin();
    bOpen = true;
}

void SaveSchedule::Stepped() {
    if (!Enabled()) return;
    Begin();
    bOpen = false;
    bDirty = true;
}

bool SaveSchedule::Tick(int64_t ms) {
    if (!Waiting()) return false;
    if (ms > 0) {
        nQuietMs += ms;
        nWaitingMs += ms;
    }
    return nQuietMs >= kRestMs || nWaitingMs >= kLongestMs;
}

void SaveSchedule::Saved() {
    bOpen = false;
    bDirty = false;
    nQuietMs = 0;
    nWaitingMs = 0;
}
