#include "protocol/DiscoveryEngine.h"

#include "protocol/PCM91SysEx.h"

namespace zelvano
{

namespace
{
constexpr juce::uint8 scanProduct = pcm91::productPCM91;
constexpr int parameterTypes = 3;
constexpr int offsetsPerType = 128;

pcm91::Request makeRequest (juce::uint8 messageType, std::array<juce::uint8, 5> address, const juce::String& label,
                            int type = -1, int offset = -1)
{
    pcm91::Request r;
    r.messageType = messageType;
    r.address = address;
    r.label = label;
    r.type = type;
    r.offset = offset;
    return r;
}

// Text field for the CSV: always quoted, inner quotes doubled. A field that a spreadsheet would
// take for a formula gets a leading apostrophe so it is shown as text instead of being run.
juce::String csvText (const juce::String& text)
{
    auto safe = text;
    if (safe.startsWithChar ('=') || safe.startsWithChar ('+') || safe.startsWithChar ('-')
        || safe.startsWithChar ('@'))
        safe = "'" + safe;
    // The apostrophe is already in place when the quotes are added, so the text =A"1 comes out as
    // "'=A""1".
    return "\"" + safe.replace ("\"", "\"\"") + "\"";
}
} // namespace

DiscoveryEngine::DiscoveryEngine (pcmIo::Clock& c) : clock (c) {}

// Each callback may be empty. Without a send function timerTick does nothing, so a started scan
// stays running but does not advance.
void DiscoveryEngine::setCallbacks (SendFunction send, LogFunction logFn, ChangedFunction changed)
{
    sendCallback = std::move (send);
    logCallback = std::move (logFn);
    changedCallback = std::move (changed);
}

void DiscoveryEngine::start (int newDeviceId)
{
    // Drops the old queue and outstanding request first. This already notifies once, while the
    // previous results and counts are still in place.
    stop();
    deviceId = juce::jlimit (0, 126, newDeviceId);
    results.clear();
    finished = 0;

    queue.push_back (makeRequest (pcm91::typeSystemConfiguration, {}, "System Configuration"));
    queue.push_back (makeRequest (pcm91::typeDisplay, {}, "Display"));
    queue.push_back (makeRequest (pcm91::typeSoftRow, { 0x7F, 0, 0, 0, 0 }, "Soft Row/current algorithm"));
    for (int t = 0; t < parameterTypes; ++t)
        for (int o = 0; o < offsetsPerType; ++o)
            queue.push_back (makeRequest (pcm91::typeParameterSpec, { (juce::uint8) t, (juce::uint8) o, 0, 0, 0 },
                                          "Parameter Specific T" + juce::String (t) + " #" + juce::String (o), t, o));

    // The queue starts with 3 general requests and 3 * 128 = 384 parameter requests, so total
    // begins at 387.
    total = (int) queue.size();
    running = true;

    log ("SCAN START: one request at a time, Device ID " + juce::String (deviceId));
    notifyChanged();
}

// Leaves results, finished and total as they are, so a stopped scan can still be shown and
// exported.
void DiscoveryEngine::stop()
{
    queue.clear();
    hasOutstanding = false;
    running = false;
    notifyChanged();
}

void DiscoveryEngine::timerTick()
{
    if (!running || !sendCallback)
        return;

    if (!hasOutstanding)
    {
        if (queue.empty())
        {
            running = false;
            log ("SCAN COMPLETE. Parameters found: " + juce::String ((int) results.size()));
            notifyChanged();
            return;
        }

        outstanding = queue.front();
        queue.pop_front();
        hasOutstanding = true;
        // Stamped before sending, so a reply delivered from inside the send is timed right.
        sentAtMs = clock.nowMs();
        sendCallback (
            pcm91::makeDataRequest (scanProduct, (juce::uint8) deviceId, outstanding.messageType, outstanding.address));
        return;
    }

    if (clock.nowMs() - sentAtMs > timeoutMs)
        finishOutstanding ("timeout");
}

void DiscoveryEngine::finishOutstanding (const juce::String& reason)
{
    if (!hasOutstanding)
        return;

    if (reason != "ok")
        log ("SKIP: " + outstanding.label + " (" + reason + ")");

    ++finished;
    hasOutstanding = false;
    notifyChanged();
}

// Compares the address bytes, not the request's type and offset fields, because display requests
// are queued with those fields left at -1.
bool DiscoveryEngine::outstandingAsks (juce::uint8 messageType, int type, int offset) const noexcept
{
    return hasOutstanding && outstanding.messageType == messageType && outstanding.address[0] == type
           && outstanding.address[1] == offset;
}

void DiscoveryEngine::handleIncoming (const juce::MidiMessage& message)
{
    // Results stay as they were once a scan has ended; stray replies do not reopen it.
    if (!running)
        return;

    const auto header = pcm91::parseHeader (message);
    if (!header)
        return;

    if (header->type == pcm91::typeFailure)
    {
        finishOutstanding ("device failure response 0x7C");
        return;
    }

    if (header->type == pcm91::typeParameterSpec)
    {
        if (const auto spec = pcm91::parseParameterSpec (message))
        {
            Item item;
            item.type = spec->type;
            item.offset = spec->offset;
            item.flags = spec->flags;
            item.max_value = spec->max_value;
            item.dest_list_id = spec->dest_list_id;
            item.dest_list_index = spec->dest_list_index;
            item.row = spec->row;
            item.name = spec->name;
            results[spec->type * 256 + spec->offset] = item;

            log ("FOUND T" + juce::String (spec->type) + " #" + juce::String (spec->offset) + " [" + spec->row + "] "
                 + spec->name + " max=" + juce::String (spec->max_value));

            queue.push_front (makeRequest (pcm91::typeParameterDisplay,
                                           { (juce::uint8) juce::jlimit (0, 0x7F, spec->type),
                                             (juce::uint8) juce::jlimit (0, 0x7F, spec->offset), 0, 0, 0 },
                                           "Parameter Display"));
            ++total;

            // A specification that answers an earlier, timed-out request is kept, but the
            // request now outstanding still waits for its own answer.
            if (outstandingAsks (pcm91::typeParameterSpec, spec->type, spec->offset))
                finishOutstanding ("ok");
            else
                notifyChanged();
            return;
        }
    }
    else if (header->type == pcm91::typeParameterDisplay)
    {
        if (const auto display = pcm91::parseParameterDisplay (message))
        {
            const int key = display->type * 256 + display->offset;
            if (auto found = results.find (key); found != results.end())
                found->second.current_display = display->text;

            log ("DISPLAY T" + juce::String (display->type) + " #" + juce::String (display->offset) + " = "
                 + display->text);

            if (outstandingAsks (pcm91::typeParameterDisplay, display->type, display->offset))
                finishOutstanding ("ok");
            else
                notifyChanged();
            return;
        }
    }

    if (!hasOutstanding || header->type != outstanding.messageType)
        return;

    // A specification or display text that does not parse is not an answer.
    if (header->type == pcm91::typeParameterSpec || header->type == pcm91::typeParameterDisplay)
    {
        finishOutstanding ("reply too short to parse");
        return;
    }

    log ("RX documented response 0x" + juce::String::toHexString ((int) header->type).toUpperCase());
    finishOutstanding ("ok");
}

juce::String DiscoveryEngine::makeCSV() const
{
    juce::String csv = "type,offset,row,name,max_value,flags,dest_list_id,dest_list_index,current_display\n";
    // The map iterates in key order, so rows come out by type and then offset, whatever order the
    // replies arrived in.
    for (const auto& [key, item] : results)
    {
        juce::ignoreUnused (key);
        csv << item.type << "," << item.offset << "," << csvText (item.row) << "," << csvText (item.name) << ","
            << item.max_value << "," << item.flags << "," << item.dest_list_id << "," << item.dest_list_index << ","
            << csvText (item.current_display) << "\n";
    }
    return csv;
}

double DiscoveryEngine::progress() const noexcept
{
    // Avoids dividing by zero before the first scan. After 100 finished requests with 40
    // parameters found, total is 387 + 40 = 427 and progress is about 0.23.
    if (total <= 0)
        return 0.0;
    return juce::jlimit (0.0, 1.0, (double) finished / (double) total);
}

void DiscoveryEngine::log (const juce::String& line) const
{
    if (logCallback)
        logCallback (line);
}

void DiscoveryEngine::notifyChanged() const
{
    if (changedCallback)
        changedCallback();
}

} // namespace zelvano
