// A connected session against the simulated unit: the user's commands, the unit's replies and
// front-panel changes, host automation, note triggers of the user library and time, interleaved as
// the input says. After every step the session must hold its promises: the queues within their
// limits, the selection and the sync's progress in range, and the pacing (at most one message per
// tick, at least 50 ms between two, nothing sent while a request is awaited).
//
// Input: one byte choosing the model (1 + byte % 7), then steps, each an opcode byte and the bytes
// it reads (see the switch below); a step short of bytes reads zeros. Simulated time stops at
// one minute; later steps that move time do nothing.
#include "editor/session/Session.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/FuzzUnit.h"
#include "model/ProgramLists.h"
#include "tests/sim/SendTrace.h"

#include <cstdio>

using namespace zelvano;

using fuzzing::check;

namespace
{
constexpr double maxSimulatedMs = 60000.0;
// FUZZ_SESSION_TRACE=1 prints every step, send and delivery, for reading a crash input.
const bool tracing = std::getenv ("FUZZ_SESSION_TRACE") != nullptr;

// The pacing rules of every send, and at most one message per tick.
class PacingTrace final : public sim::SendTrace
{
public:
    explicit PacingTrace (sim::SimulatedUnit& unit)
        : SendTrace (unit, unit.model == modelPCM70, Rules::spacingAndAwaited)
    {
    }

    void sent (double nowMs, const juce::MidiMessage& message) override
    {
        if (tracing)
            std::fprintf (stderr, "%.0f ms: sent %s\n", nowMs, describe (message).toRawUTF8());
        ++sentThisTick;
        SendTrace::sent (nowMs, message);
    }

    // A recall from the unit's side starts the editor's tracker afresh (when it takes it).
    void delivered (double nowMs, const juce::MidiMessage& message) override
    {
        if (tracing)
            std::fprintf (stderr, "%.0f ms: delivered %s\n", nowMs, describe (message).toRawUTF8());
        const auto header = message.isSysEx() ? pcm91::parseHeader (message) : std::nullopt;
        if (message.isProgramChange() || (header && header->type == 0x15))
            noteTrackerReset (nowMs);
        SendTrace::delivered (nowMs, message);
    }

    int sentThisTick = 0;
};

struct Folders
{
    juce::File db = fuzzing::engineDatabaseFolder();
    juce::File log = fuzzing::engineLogFolder();
    juce::File library = fuzzing::scratchFolder().getChildFile ("library");

    ~Folders()
    {
        fuzzing::emptyFolder (db);
        fuzzing::emptyFolder (log);
        fuzzing::emptyFolder (library);
    }
};

class ConnectedSession
{
public:
    explicit ConnectedSession (int model)
        : simulated (clock, model), unit (simulated.unit), pcm70 (simulated.pcm70), pcm92 (simulated.pcm92),
          session ({ unit, clock, folders.db, folders.log, folders.library, {} }), engine (session.engine()),
          library (session.library()), trace (unit)
    {
        session.stopTicking(); // stepped by hand
        unit.setTicker ([this] { tick(); });
        engine.selectModel (model);
        engine.refreshMidiDevices();
        engine.selectInputPort (0);
        engine.selectOutputPort (0);
        engine.connect();
        trace.noteTrackerReset (clock.nowMs());
        checkInvariants();
    }

    ~ConnectedSession() { engine.finishPendingSaves(); }

    void run (fuzzing::Bytes& in)
    {
        while (!in.atEnd())
        {
            step (in);
            checkInvariants();
        }
    }

private:
    void tick()
    {
        // The library's 16 ms timer, every other tick; a trigger it takes recalls a sound.
        if ((++ticks & 1) == 0)
        {
            if (library.queuedEventCount() > 0)
                trace.noteTrackerReset (clock.nowMs());
            library.timerCallback();
        }
        trace.sentThisTick = 0;
        session.tick();
        if (tracing)
        {
            const bool awaiting = engine.isRequestAwaited();
            const int activity = (int) engine.activity() * 100 + (int) engine.activityStep();
            if (awaiting != wasAwaiting || activity != lastActivity)
                std::fprintf (stderr, "%.0f ms: %s, activity %d\n", clock.nowMs(), awaiting ? "awaiting" : "free",
                              activity);
            wasAwaiting = awaiting;
            lastActivity = activity;
        }
        if (trace.sentThisTick > 1)
            fail ("more than one message in the tick at " + juce::String (clock.nowMs()) + " ms");
        checkPacing();
    }

    // The broken rule is printed before the abort, so a crash input tells what it found.
    static void fail (const juce::String& what)
    {
        std::fprintf (stderr, "%s\n", what.toRawUTF8());
        std::abort();
    }

    void checkPacing() const
    {
        if (!trace.violations().isEmpty())
            fail (trace.violations().joinIntoString ("\n"));
    }

    void stepTime (double ms)
    {
        const double left = maxSimulatedMs - (clock.nowMs() - startMs);
        if (left > 0.0)
            unit.step (juce::jmin (ms, left));
    }

    const ParamDef* definition (int index) const
    {
        const auto& definitions = engine.getDefinitions();
        return definitions.empty() ? nullptr : &definitions[(size_t) index % definitions.size()];
    }

    // A command that may start the request tracker afresh.
    void fresh() { trace.noteTrackerReset (clock.nowMs()); }

    void step (fuzzing::Bytes& in)
    {
        const int op = in.next() % 20;
        if (tracing)
            std::fprintf (stderr, "%.0f ms: step %d\n", clock.nowMs(), op);
        switch (op)
        {
        case 0:
            stepTime (8.0 * (1 + in.next() % 32));
            break;
        case 1:
            stepTime (250.0 * (1 + in.next() % 24));
            break;
        case 2:
            if (const auto* d = definition (in.next()))
            {
                const auto def = *d; // the edit may rebuild the list
                const int range = juce::jmax (0, def.max - def.min) + 1;
                fresh();
                engine.sendParameter (def, def.min + in.next16() % range);
            }
            break;
        case 3:
        {
            // The host's value for a parameter of this state, or for an id of its own.
            const int which = in.next();
            const int value = in.next16() - 0x8000;
            juce::String id;
            if ((which & 0x80) != 0)
                id = in.text (which & 0x3f);
            else if (const auto* d = definition (which))
                id = engine.automationIdFor (*d);
            fresh();
            session.applyAutomationValue (id, value);
            break;
        }
        case 4:
            fresh();
            engine.selectProgram ((int) (int8_t) in.next());
            break;
        case 5:
            engine.selectBank ((int) (int8_t) in.next());
            break;
        case 6:
            if (const auto& pages = engine.getPages(); !pages.isEmpty())
                engine.selectPage (pages[in.next() % pages.size()]);
            break;
        case 7:
            fresh();
            engine.recallPreset();
            break;
        case 8:
            fresh();
            engine.readHardwareSound();
            break;
        case 9:
            fresh();
            engine.resendCurrentState();
            break;
        case 10:
            fresh();
            engine.startFactoryPresetSync();
            break;
        case 11:
            fresh();
            engine.selectModel (modelPCM70 + in.next() % 7);
            break;
        case 12:
        {
            const int choice = in.next();
            fresh();
            if ((choice & 0x80) != 0)
                engine.selectFirmware (2 + (choice & 1));
            else
                engine.selectDeviceId (choice % 18);
            break;
        }
        case 13:
        {
            const int choice = in.next();
            fresh();
            if ((choice & 0x80) != 0)
                engine.selectSoftAlgorithm (choice & 0x1f);
            else
                engine.selectSoftMachine (choice % 7);
            break;
        }
        case 14:
            frontPanel (in);
            break;
        case 15:
        {
            // Any message from the unit's side, up to 1 KB.
            const auto bytes = in.block (1 + in.next16() % 1024);
            if (bytes.getSize() > 0)
                unit.sendToEditor (
                    fuzzing::wholeMessage (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()));
            break;
        }
        case 16:
        {
            const int flags = in.next();
            unit.setSilent ((flags & 1) != 0);
            unit.setFailureReplies ((flags & 2) != 0);
            unit.setEchoes ((flags & 4) == 0);
            unit.setRepliesFromAnyDevice ((flags & 8) != 0);
            unit.setReplyDelayMs (4.0 * in.next());
            break;
        }
        case 17:
        {
            // A slot of the library takes the current sound and a trigger.
            const int slot = in.next() % UserPresetManager::slotCount;
            library.storeCurrentSound (slot);
            library.setTrigger (slot, in.next() % 128, 1 + in.next() % 127);
            break;
        }
        case 18:
        {
            // A note from the unit's side: the library's trigger input.
            const int channel = 1 + in.next() % 16;
            const int note = in.next() % 128;
            unit.sendToEditor (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (in.next() % 128)));
            break;
        }
        default:
            fresh();
            engine.connect();
            break;
        }
    }

    void frontPanel (fuzzing::Bytes& in)
    {
        const int what = in.next();
        const int a = in.next(), b = in.next(), value = in.next16();
        if (pcm70 != nullptr)
        {
            if ((what & 1) != 0)
                unit.sendToEditor (pcm70->makeCurrentDump());
            else
                pcm70->frontPanelValue (unit, a % 90, value % 256);
        }
        else if (pcm92 != nullptr)
        {
            if ((what & 1) != 0)
                pcm92->frontPanelProgram (unit, a % 5, b, value % 128);
            else
                pcm92->frontPanelSoftRow (unit, a % 5, 48 + b % 8, value % 128);
        }
        else
        {
            switch (what % 3)
            {
            case 0:
                unit.frontPanelValue (a % 8, b, value, (what & 0x80) != 0);
                break;
            case 1:
                unit.frontPanelRecall (a % 8, b % 50);
                break;
            default:
                unit.sendDumpUnasked();
                break;
            }
        }
    }

    void checkInvariants()
    {
        checkPacing();
        const int model = engine.getModel();
        check (model >= modelPCM70 && model <= modelPCM96);
        check (engine.getBank() >= 0 && engine.getBank() < juce::jmax (1, programLists::bankItems (model).size()));
        check (engine.getPreset() >= 0 && engine.getPreset() < juce::jmax (1, engine.programListItems().size()));
        const auto progress = engine.getSyncProgress();
        check (progress >= 0.0 && progress <= 1.0);
        const auto& pages = engine.getPages();
        check (pages.isEmpty() || pages.contains (engine.getPage()));
        // Requests are queued once each and an edit replaces what it makes stale, so the queue is
        // bounded by what the rows can ask for.
        check (zelvano::EngineTestAccess::outgoingMessages (engine).size() <= 4 * engine.getDefinitions().size() + 64);
        check (engine.getReceiveQueue().size() <= EditorEngine::ReceiveQueue::maxPackets);
        check (library.queuedEventCount() <= (size_t) UserPresetManager::maxQueuedEvents);
    }

    Folders folders;
    pcmIo::ManualClock clock{ 10000.0 };
    const double startMs = clock.nowMs();
    fuzzing::SimulatedModel simulated;
    sim::SimulatedUnit& unit;
    sim::PCM70Responder* const pcm70;
    sim::SimulatedPCM92* const pcm92;
    Session session;
    EditorEngine& engine;
    UserPresetManager& library;
    PacingTrace trace;
    int ticks = 0;
    bool wasAwaiting = false;
    int lastActivity = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    fuzzing::Bytes in (data, size);
    {
        ConnectedSession session (modelPCM70 + in.next() % 7);
        session.run (in);
    }
    return 0;
}
