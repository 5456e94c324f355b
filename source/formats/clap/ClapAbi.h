#pragma once

// The subset of the CLAP 1.x C ABI that ORVIK's entry point and its test host use. The structures' members, their
// order and types, and the id strings must be exactly the ABI's; everything else here is written for this
// plug-in.

#include <cstddef>
#include <cstdint>

#if defined (_WIN32)
 #define ORVIK_CLAP_CALL __cdecl
#else
 #define ORVIK_CLAP_CALL
#endif

extern "C" {

typedef uint32_t clap_id;
static constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

static constexpr uint32_t CLAP_NAME_SIZE = 256;
static constexpr uint32_t CLAP_PATH_SIZE = 1024;

typedef struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

// The ABI version this plug-in is written against; a host of any 1.x version can load it.
static constexpr clap_version_t orvikClapVersion { 1, 2, 0 };

inline bool clapVersionIsCompatible (clap_version_t version) { return version.major >= 1; }

typedef struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (ORVIK_CLAP_CALL* get_extension) (const struct clap_host* host, const char* extension_id);
    void (ORVIK_CLAP_CALL* request_restart) (const struct clap_host* host);
    void (ORVIK_CLAP_CALL* request_process) (const struct clap_host* host);
    void (ORVIK_CLAP_CALL* request_callback) (const struct clap_host* host);
} clap_host_t;

// Events.
typedef struct clap_event_header
{
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
} clap_event_header_t;

static constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

enum : uint32_t
{
    CLAP_EVENT_IS_LIVE = 1u << 0,
    CLAP_EVENT_DONT_RECORD = 1u << 1,
};

enum : uint16_t
{
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
};

typedef struct clap_event_param_value
{
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
} clap_event_param_value_t;

typedef struct clap_event_param_gesture
{
    clap_event_header_t header;
    clap_id param_id;
} clap_event_param_gesture_t;

typedef struct clap_input_events
{
    void* ctx;
    uint32_t (ORVIK_CLAP_CALL* size) (const struct clap_input_events* list);
    const clap_event_header_t* (ORVIK_CLAP_CALL* get) (const struct clap_input_events* list, uint32_t index);
} clap_input_events_t;

typedef struct clap_output_events
{
    void* ctx;
    bool (ORVIK_CLAP_CALL* try_push) (const struct clap_output_events* list, const clap_event_header_t* event);
} clap_output_events_t;

// Processing.
typedef struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
} clap_audio_buffer_t;

struct clap_event_transport;

typedef struct clap_process
{
    int64_t steady_time;
    uint32_t frames_count;
    const struct clap_event_transport* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;

typedef int32_t clap_process_status;
enum : int32_t
{
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};

// The plug-in, its descriptor, factory and entry.
typedef struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;
} clap_plugin_descriptor_t;

typedef struct clap_plugin
{
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (ORVIK_CLAP_CALL* init) (const struct clap_plugin* plugin);
    void (ORVIK_CLAP_CALL* destroy) (const struct clap_plugin* plugin);
    bool (ORVIK_CLAP_CALL* activate) (const struct clap_plugin* plugin, double sample_rate,
                                      uint32_t min_frames_count, uint32_t max_frames_count);
    void (ORVIK_CLAP_CALL* deactivate) (const struct clap_plugin* plugin);
    bool (ORVIK_CLAP_CALL* start_processing) (const struct clap_plugin* plugin);
    void (ORVIK_CLAP_CALL* stop_processing) (const struct clap_plugin* plugin);
    void (ORVIK_CLAP_CALL* reset) (const struct clap_plugin* plugin);
    clap_process_status (ORVIK_CLAP_CALL* process) (const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (ORVIK_CLAP_CALL* get_extension) (const struct clap_plugin* plugin, const char* id);
    void (ORVIK_CLAP_CALL* on_main_thread) (const struct clap_plugin* plugin);
} clap_plugin_t;

static constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory
{
    uint32_t (ORVIK_CLAP_CALL* get_plugin_count) (const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (ORVIK_CLAP_CALL* get_plugin_descriptor) (const struct clap_plugin_factory* factory,
                                                                              uint32_t index);
    const clap_plugin_t* (ORVIK_CLAP_CALL* create_plugin) (const struct clap_plugin_factory* factory,
                                                           const clap_host_t* host, const char* plugin_id);
} clap_plugin_factory_t;

typedef struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (ORVIK_CLAP_CALL* init) (const char* plugin_path);
    void (ORVIK_CLAP_CALL* deinit) (void);
    const void* (ORVIK_CLAP_CALL* get_factory) (const char* factory_id);
} clap_plugin_entry_t;

// Streams, for the state.
typedef struct clap_istream
{
    void* ctx;
    int64_t (ORVIK_CLAP_CALL* read) (const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream
{
    void* ctx;
    int64_t (ORVIK_CLAP_CALL* write) (const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;

// Extension: audio ports.
static constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static constexpr char CLAP_PORT_MONO[] = "mono";
static constexpr char CLAP_PORT_STEREO[] = "stereo";

enum : uint32_t
{
    CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
};

typedef struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports
{
    uint32_t (ORVIK_CLAP_CALL* count) (const clap_plugin_t* plugin, bool is_input);
    bool (ORVIK_CLAP_CALL* get) (const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

// Extension: audio port configurations.
static constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

typedef struct clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config
{
    uint32_t (ORVIK_CLAP_CALL* count) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* get) (const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    bool (ORVIK_CLAP_CALL* select) (const clap_plugin_t* plugin, clap_id config_id);
} clap_plugin_audio_ports_config_t;

// Extension: parameters.
static constexpr char CLAP_EXT_PARAMS[] = "clap.params";

enum : uint32_t
{
    CLAP_PARAM_IS_STEPPED = 1u << 0,
    CLAP_PARAM_IS_PERIODIC = 1u << 1,
    CLAP_PARAM_IS_HIDDEN = 1u << 2,
    CLAP_PARAM_IS_READONLY = 1u << 3,
    CLAP_PARAM_IS_BYPASS = 1u << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
    CLAP_PARAM_IS_MODULATABLE = 1u << 10,
    CLAP_PARAM_IS_ENUM = 1u << 16,
};

enum : uint32_t
{
    CLAP_PARAM_RESCAN_VALUES = 1u << 0,
    CLAP_PARAM_RESCAN_TEXT = 1u << 1,
    CLAP_PARAM_RESCAN_INFO = 1u << 2,
    CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

typedef struct clap_param_info
{
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params
{
    uint32_t (ORVIK_CLAP_CALL* count) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* get_info) (const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (ORVIK_CLAP_CALL* get_value) (const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    bool (ORVIK_CLAP_CALL* value_to_text) (const clap_plugin_t* plugin, clap_id param_id, double value,
                                           char* out_buffer, uint32_t out_buffer_capacity);
    bool (ORVIK_CLAP_CALL* text_to_value) (const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                           double* out_value);
    void (ORVIK_CLAP_CALL* flush) (const clap_plugin_t* plugin, const clap_input_events_t* in,
                                   const clap_output_events_t* out);
} clap_plugin_params_t;

typedef struct clap_host_params
{
    void (ORVIK_CLAP_CALL* rescan) (const clap_host_t* host, uint32_t flags);
    void (ORVIK_CLAP_CALL* clear) (const clap_host_t* host, clap_id param_id, uint32_t flags);
    void (ORVIK_CLAP_CALL* request_flush) (const clap_host_t* host);
} clap_host_params_t;

// Extension: state.
static constexpr char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state
{
    bool (ORVIK_CLAP_CALL* save) (const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (ORVIK_CLAP_CALL* load) (const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state
{
    void (ORVIK_CLAP_CALL* mark_dirty) (const clap_host_t* host);
} clap_host_state_t;

// Extensions: latency and tail.
static constexpr char CLAP_EXT_LATENCY[] = "clap.latency";
static constexpr char CLAP_EXT_TAIL[] = "clap.tail";

// The latency may change only while the plug-in is deactivated or in its activate; while active, the plug-in asks
// the host for a restart (request_restart), and the host's changed is called from activate.
typedef struct clap_plugin_latency
{
    uint32_t (ORVIK_CLAP_CALL* get) (const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency
{
    void (ORVIK_CLAP_CALL* changed) (const clap_host_t* host);
} clap_host_latency_t;

typedef struct clap_plugin_tail
{
    uint32_t (ORVIK_CLAP_CALL* get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

// Extension: render mode.
static constexpr char CLAP_EXT_RENDER[] = "clap.render";

typedef int32_t clap_plugin_render_mode;
enum : int32_t
{
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

typedef struct clap_plugin_render
{
    bool (ORVIK_CLAP_CALL* has_hard_realtime_requirement) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* set) (const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;

// Extension: the editor.
static constexpr char CLAP_EXT_GUI[] = "clap.gui";
static constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
static constexpr char CLAP_WINDOW_API_X11[] = "x11";

typedef struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
} clap_window_t;

typedef struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

typedef struct clap_plugin_gui
{
    bool (ORVIK_CLAP_CALL* is_api_supported) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (ORVIK_CLAP_CALL* get_preferred_api) (const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (ORVIK_CLAP_CALL* create) (const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (ORVIK_CLAP_CALL* destroy) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* set_scale) (const clap_plugin_t* plugin, double scale);
    bool (ORVIK_CLAP_CALL* get_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (ORVIK_CLAP_CALL* can_resize) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* get_resize_hints) (const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool (ORVIK_CLAP_CALL* adjust_size) (const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (ORVIK_CLAP_CALL* set_size) (const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (ORVIK_CLAP_CALL* set_parent) (const clap_plugin_t* plugin, const clap_window_t* window);
    bool (ORVIK_CLAP_CALL* set_transient) (const clap_plugin_t* plugin, const clap_window_t* window);
    void (ORVIK_CLAP_CALL* suggest_title) (const clap_plugin_t* plugin, const char* title);
    bool (ORVIK_CLAP_CALL* show) (const clap_plugin_t* plugin);
    bool (ORVIK_CLAP_CALL* hide) (const clap_plugin_t* plugin);
} clap_plugin_gui_t;

typedef struct clap_host_gui
{
    void (ORVIK_CLAP_CALL* resize_hints_changed) (const clap_host_t* host);
    bool (ORVIK_CLAP_CALL* request_resize) (const clap_host_t* host, uint32_t width, uint32_t height);
    bool (ORVIK_CLAP_CALL* request_show) (const clap_host_t* host);
    bool (ORVIK_CLAP_CALL* request_hide) (const clap_host_t* host);
    void (ORVIK_CLAP_CALL* closed) (const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;

// Extensions the host offers for the editor's event loop on Linux.
static constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
static constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

typedef struct clap_plugin_timer_support
{
    void (ORVIK_CLAP_CALL* on_timer) (const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support
{
    bool (ORVIK_CLAP_CALL* register_timer) (const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (ORVIK_CLAP_CALL* unregister_timer) (const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;

typedef uint32_t clap_posix_fd_flags_t;
enum : uint32_t
{
    CLAP_POSIX_FD_READ = 1u << 0,
    CLAP_POSIX_FD_WRITE = 1u << 1,
    CLAP_POSIX_FD_ERROR = 1u << 2,
};

typedef struct clap_plugin_posix_fd_support
{
    void (ORVIK_CLAP_CALL* on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (ORVIK_CLAP_CALL* register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (ORVIK_CLAP_CALL* modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (ORVIK_CLAP_CALL* unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;

// Extension the host may offer: which thread calls.
static constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check
{
    bool (ORVIK_CLAP_CALL* is_main_thread) (const clap_host_t* host);
    bool (ORVIK_CLAP_CALL* is_audio_thread) (const clap_host_t* host);
} clap_host_thread_check_t;

// Preset discovery: a factory of the module's entry that lets a host list the plug-in's presets in its own
// browser, and the plug-in extension that loads one of them.
static constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
static constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

typedef uint64_t clap_timestamp_t;
static constexpr clap_timestamp_t CLAP_TIMESTAMP_UNKNOWN = 0;

typedef struct clap_universal_plugin_id
{
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;

enum : uint32_t
{
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

enum : uint32_t
{
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1u << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1u << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1u << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1u << 3,
};

typedef struct clap_preset_discovery_metadata_receiver
{
    void* receiver_data;
    void (ORVIK_CLAP_CALL* on_error) (const struct clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                                      const char* error_message);
    bool (ORVIK_CLAP_CALL* begin_preset) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* name,
                                          const char* load_key);
    void (ORVIK_CLAP_CALL* add_plugin_id) (const struct clap_preset_discovery_metadata_receiver* receiver,
                                           const clap_universal_plugin_id_t* plugin_id);
    void (ORVIK_CLAP_CALL* set_soundpack_id) (const struct clap_preset_discovery_metadata_receiver* receiver,
                                              const char* soundpack_id);
    void (ORVIK_CLAP_CALL* set_flags) (const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (ORVIK_CLAP_CALL* add_creator) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (ORVIK_CLAP_CALL* set_description) (const struct clap_preset_discovery_metadata_receiver* receiver,
                                             const char* description);
    void (ORVIK_CLAP_CALL* set_timestamps) (const struct clap_preset_discovery_metadata_receiver* receiver,
                                            clap_timestamp_t creation_time, clap_timestamp_t modification_time);
    void (ORVIK_CLAP_CALL* add_feature) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (ORVIK_CLAP_CALL* add_extra_info) (const struct clap_preset_discovery_metadata_receiver* receiver, const char* key,
                                            const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype
{
    const char* name;
    const char* description;
    const char* file_extension;
} clap_preset_discovery_filetype_t;

typedef struct clap_preset_discovery_location
{
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
} clap_preset_discovery_location_t;

typedef struct clap_preset_discovery_soundpack
{
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp_t release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

typedef struct clap_preset_discovery_provider
{
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool (ORVIK_CLAP_CALL* init) (const struct clap_preset_discovery_provider* provider);
    void (ORVIK_CLAP_CALL* destroy) (const struct clap_preset_discovery_provider* provider);
    bool (ORVIK_CLAP_CALL* get_metadata) (const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                                          const char* location, const clap_preset_discovery_metadata_receiver_t* receiver);
    const void* (ORVIK_CLAP_CALL* get_extension) (const struct clap_preset_discovery_provider* provider, const char* extension_id);
} clap_preset_discovery_provider_t;

typedef struct clap_preset_discovery_indexer
{
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (ORVIK_CLAP_CALL* declare_filetype) (const struct clap_preset_discovery_indexer* indexer,
                                              const clap_preset_discovery_filetype_t* filetype);
    bool (ORVIK_CLAP_CALL* declare_location) (const struct clap_preset_discovery_indexer* indexer,
                                              const clap_preset_discovery_location_t* location);
    bool (ORVIK_CLAP_CALL* declare_soundpack) (const struct clap_preset_discovery_indexer* indexer,
                                               const clap_preset_discovery_soundpack_t* soundpack);
    const void* (ORVIK_CLAP_CALL* get_extension) (const struct clap_preset_discovery_indexer* indexer, const char* extension_id);
} clap_preset_discovery_indexer_t;

typedef struct clap_preset_discovery_factory
{
    uint32_t (ORVIK_CLAP_CALL* count) (const struct clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor_t* (ORVIK_CLAP_CALL* get_descriptor) (
        const struct clap_preset_discovery_factory* factory, uint32_t index);
    const clap_preset_discovery_provider_t* (ORVIK_CLAP_CALL* create) (const struct clap_preset_discovery_factory* factory,
                                                                       const clap_preset_discovery_indexer_t* indexer,
                                                                       const char* provider_id);
} clap_preset_discovery_factory_t;

// Extension: loading a preset that preset discovery listed.
static constexpr char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static constexpr char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

typedef struct clap_plugin_preset_load
{
    bool (ORVIK_CLAP_CALL* from_location) (const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                                           const char* load_key);
} clap_plugin_preset_load_t;

typedef struct clap_host_preset_load
{
    void (ORVIK_CLAP_CALL* on_error) (const clap_host_t* host, uint32_t location_kind, const char* location,
                                      const char* load_key, int32_t os_error, const char* message);
    void (ORVIK_CLAP_CALL* loaded) (const clap_host_t* host, uint32_t location_kind, const char* location,
                                    const char* load_key);
} clap_host_preset_load_t;

}
