-- Headless Ardour session with the plug-in on a stereo track: create, roll, meter, save; or, with
-- "reopen", load the saved session and find the plug-in again (one session per process).
-- Arguments: session folder, session name [, "reopen"]. Prints "ZELVANO_OK" at the end; any failure
-- prints "ZELVANO_FAIL: ..." and exits non-zero.
local dir, name, mode = arg[1], arg[2], arg[3]
assert (dir and name, "usage: ardour_session.lua <session folder> <name> [reopen]")

local function fail (text)
	print ("ZELVANO_FAIL: " .. text)
	os.exit (1)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if not backend or backend:isnil () then fail ("no dummy backend") end
backend:set_device_name ("Sine Wave")
if mode == "reopen" then
	local s = load_session (dir, name)
	if not s then fail ("saved session not loaded") end
	local route = s:route_by_name ("Zelvano Track")
	if route:isnil () then fail ("track missing from the saved session") end
	local proc = route:nth_plugin (0)
	if proc:isnil () or proc:display_name () ~= "Zelvano" then fail ("plug-in missing from the saved session") end
	print ("reopened plug-in: " .. proc:display_name ())
	close_session ()
	print ("ZELVANO_OK")
	os.exit (0)
end

local s = create_session (dir, name, 48000)
if not s then fail ("session not created") end

local tracks = s:new_audio_track (2, 2, nil, 1, "Zelvano Track", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true)
if tracks:size () ~= 1 then fail ("track not created") end
local track = tracks:front ()

local plugin = ARDOUR.LuaAPI.new_plugin (s, "Zelvano", ARDOUR.PluginType.VST3, "")
if plugin:isnil () then fail ("plug-in not found in the VST3 cache") end
if not track:to_route ():add_processor_by_index (plugin, 0, nil, true) then fail ("plug-in not added") end
print ("plug-in: " .. plugin:display_name ())

-- Hear the input through the plug-in (the dummy capture ports carry a -18 dBFS sine).
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
-- The track was made with its inputs auto-connected: Ardour connects them to the capture ports on a
-- thread of its own. Changing the connections from here while it works races inside Ardour (it
-- crashed there now and then), so only look until they are made.
local inputs = track:input ()
for i = 0, 1 do
	local connected = false
	for _ = 1, 200 do
		connected = inputs:audio (i):connected_to ("system:capture_" .. (i + 1))
		if connected then break end
		ARDOUR.LuaAPI.usleep (100000)
	end
	print ("connect capture " .. (i + 1) .. ": " .. tostring (connected))
	if not connected then fail ("input " .. (i + 1) .. " not connected to system:capture_" .. (i + 1)) end
end
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
-- The dummy backend runs when the machine lets it: wait for the signal, for up to 20 s on a busy one.
local peak = -200
for _ = 1, 200 do
	ARDOUR.LuaAPI.usleep (100000)
	peak = track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
	if peak >= -40 then break end
end
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (200000)
print (string.format ("peak: %.2f dBFS", peak))
if peak < -40 then fail ("no signal through the plug-in (peak " .. peak .. ")") end

if s:save_state ("", false, false, false, false, false) ~= 0 then fail ("session not saved") end
close_session ()
print ("ZELVANO_OK")
