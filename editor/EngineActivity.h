#pragma once

#include "model/ParamDef.h"

#include <map>

namespace zelvano
{

// What the engine is doing with the unit.
enum class Activity
{
    idle,
    initialRead,    // the first read after connecting is due
    readBack,       // a recalled program is being read back
    specLoad,       // an algorithm's parameter list is being learnt from the unit
    factorySync,    // every factory program is being read into the preset database
    projectRestore, // a restored project waits to be re-sent
};

// Why an activity ended; it chooses the status and progress texts (EditorEngine::endActivity).
enum class ActivityEnd
{
    completed,    // it did what it was for
    timedOut,     // the unit did not answer in time
    superseded,   // a recall or another program took its place
    localEdit,    // a parameter edit cut it short
    readsStopped, // three unanswered requests stopped all reads
    userStop,     // the Dump button (or a new restore) started afresh
    reconnect,    // the connection was reopened
    modelChange,  // the model or Device ID changed, or the engine is closing
};

// The current activity and each activity's data; the data of an activity that is not running
// holds its idle values. A read (read-back or specification load) may run as the sub-step of a
// project restore, which waits for it, or beside a first read that is still due; a first read may
// also be due inside a project restore (Connect pressed while it waits). Nothing else overlaps.
struct ActivityState
{
    Activity main = Activity::idle;
    Activity step = Activity::idle; // a read running inside main; idle when none

    struct InitialRead
    {
        double dueMs = 0.0;
    } initialRead;

    struct ReadBack
    {
        int step = 0; // 1 recall sent, 2..4 edit-buffer requests made, 5 stored-program request made
        double deadlineMs = 0.0;
    } readBack;

    struct SpecLoad
    {
        int algorithm = -1; // whose specifications are being asked for; -1 before the requests go out
        double dueMs = 0.0; // when the requests go out
        double settleDeadlineMs = 0.0;
        std::map<int, ParamDef> received; // key = type x 256 + offset
    } specLoad;

    struct FactorySync
    {
        bool requestOutstanding = false;
        double requestDueMs = 0.0;
        double deadlineMs = 0.0;
    } sync;

    struct ProjectRestore
    {
        double notBeforeMs = 0.0;
    } restore;

    bool isRunning (Activity a) const noexcept { return a != Activity::idle && (main == a || step == a); }

    // Places a starting activity: into main when idle, a read beside or inside what runs, a project
    // restore around the read that runs. Starting one that runs already changes nothing.
    void begin (Activity a) noexcept
    {
        if (a == Activity::idle || isRunning (a))
            return;
        if (main == Activity::idle)
        {
            main = a;
        }
        else if (a == Activity::projectRestore)
        {
            step = main;
            main = a;
        }
        else
        {
            step = a;
        }
    }

    // Takes a out (its sub-step moves up) and gives its data the idle values. False when it was not running.
    bool remove (Activity a)
    {
        if (!isRunning (a))
            return false;
        if (main == a)
        {
            main = step;
            step = Activity::idle;
        }
        else
        {
            step = Activity::idle;
        }
        resetData (a);
        return true;
    }

    void resetData (Activity a)
    {
        switch (a)
        {
        case Activity::initialRead:
            initialRead = {};
            break;
        case Activity::readBack:
            readBack = {};
            break;
        case Activity::specLoad:
            specLoad = {};
            break;
        case Activity::factorySync:
            sync = {};
            break;
        case Activity::projectRestore:
            restore = {};
            break;
        case Activity::idle:
            break;
        }
    }
};

} // namespace zelvano
