-- Run by tools/ardour/vst3-presets-check.sh through Ardour 7's headless Lua session tool:
--   ardour7-lua vst3-presets-check.lua SESSION_DIR PRESET_LABEL...
-- Inserts "KOBU Orvik" (VST3) on a stereo track and asks Ardour for each preset by the label its preset list shows.
-- Prints "PRESET <label> <uri>" or "MISSING <label>" per label and "RESULT DONE" or "RESULT FAIL <reason>" last;
-- leaves with os.exit, as closing the session can hang on exit. It loads none: Ardour 7.3 hangs in its own
-- restartComponent when a plug-in answers the loading of a VST3 preset file with the usual kParamValuesChanged.

local function finish (line)
	print ("RESULT " .. line)
	io.stdout:flush ()
	os.exit (0, false)
end

local dir = arg[1]
if not dir or #arg < 2 then finish ("FAIL usage: SESSION_DIR PRESET_LABEL...") end
if not create_session (dir, "presets", 48000) then finish ("FAIL Ardour could not create a session in " .. dir) end

local tl = Session:new_audio_track (2, 2, nil, 1, "Presets", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
if tl:size () ~= 1 then finish ("FAIL could not add a stereo audio track") end
local proc = ARDOUR.LuaAPI.new_plugin (Session, "KOBU Orvik", ARDOUR.PluginType.VST3, "")
if proc:isnil () then finish ("FAIL Ardour could not instantiate KOBU Orvik") end
if tl:front ():add_processor_by_index (proc, 0, nil, true) ~= 0 then finish ("FAIL could not insert KOBU Orvik") end
local plug = proc:to_insert ():plugin (0)

for i = 2, #arg do
	local record = plug:preset_by_label (arg[i])
	if record then print ("PRESET " .. arg[i] .. " " .. record.uri) else print ("MISSING " .. arg[i]) end
end

finish ("DONE")
