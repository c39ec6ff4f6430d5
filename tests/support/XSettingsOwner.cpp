/*
 * Plays a settings daemon on an X display. xsettingsBytes() lays the settings out through Writer,
 * and publish() stores those bytes on the owner's window under a new serial. The constructor
 * publishes first, then takes the screen's selection and announces it to the root window's
 * listeners. Both end in a round trip, so the server has handled their requests when they return.
 */
#include "support/XSettingsOwner.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>

namespace orvane::testing {
namespace {

// Collects fields in one byte order. Bytes are only appended, so the order of the calls is the
// layout.
class Writer
{
public:
    explicit Writer(bool bigEndian)
        : bigEndian(bigEndian)
    {
    }

    void number(std::uint32_t value, std::size_t width)
    {
        for (std::size_t index = 0; index < width; ++index) {
            // For 0x0102 in two bytes, big endian shifts by 8 and then 0, giving 01 02; little
            // endian shifts by 0 and then 8, giving 02 01.
            const auto shift = 8 * (bigEndian ? width - 1 - index : index);
            bytes.push_back(static_cast<char>(value >> shift & 0xff));
        }
    }
    void text(const std::string& value)
    {
        bytes += value;
        // Pads to a multiple of four: 5 characters get 3 zero bytes, and 8 get none thanks to the
        // outer modulo. The length that callers write before the text leaves the padding out.
        bytes.append((4 - value.size() % 4) % 4, '\0');
    }

    std::string bytes;

private:
    bool bigEndian;
};

// The 0 lets the server create an atom that does not exist yet; without a reply the result is
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
{
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const auto value = reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A round trip: everything sent before has reached the server.
void sync(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace

std::string xsettingsBytes(const XSettings& settings, bool bigEndian, std::uint32_t serial)
{
    Writer writer(bigEndian);
    // The byte order mark takes one byte and three zero bytes follow, so the serial starts at
    // offset 4.
    writer.number(bigEndian ? 1 : 0, 1);
    writer.number(0, 3);
    writer.number(serial, 4);
    writer.number(static_cast<std::uint32_t>(settings.integers.size() + settings.strings.size()), 4);
    for (const auto& [name, value] : settings.integers) {
        writer.number(0, 1);
        writer.number(0, 1);
        writer.number(static_cast<std::uint32_t>(name.size()), 2);
        writer.text(name);
        writer.number(serial, 4);
        writer.number(static_cast<std::uint32_t>(value), 4);
    }
    for (const auto& [name, value] : settings.strings) {
        writer.number(1, 1);
        writer.number(0, 1);
        writer.number(static_cast<std::uint32_t>(name.size()), 2);
        writer.text(name);
        writer.number(serial, 4);
        writer.number(static_cast<std::uint32_t>(value.size()), 4);
        writer.text(value);
    }
    return writer.bytes;
}

XSettingsOwner::XSettingsOwner(const std::string& display, const XSettings& settings)
{
    int screenNumber = 0;
    connection = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect gives a connection object even when it fails, and the destructor does not
        // run for a constructor that throws, so it is released here.
        xcb_disconnect(connection);
        throw std::runtime_error("cannot reach display " + display);
    }
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    property = atom(connection, "_XSETTINGS_SETTINGS");
    // The settings are in place before anyone can find the window.
    publish(settings);
    const auto selection = atom(connection, "_XSETTINGS_S" + std::to_string(screenNumber));
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t announcement {};
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = screen->root;
    announcement.type = atom(connection, "MANAGER");
    announcement.data.data32[0] = XCB_CURRENT_TIME;
    announcement.data.data32[1] = selection;
    announcement.data.data32[2] = window;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&announcement));
    sync(connection);
}

XSettingsOwner::~XSettingsOwner()
{
    xcb_disconnect(connection);
}

void XSettingsOwner::publish(const XSettings& settings)
{
    // The serial is raised before use, so the first publish carries 1 and a reader can tell each
    // later one apart.
    const auto bytes = xsettingsBytes(settings, false, ++serial);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, property, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    sync(connection);
}

} // namespace orvane::testing
