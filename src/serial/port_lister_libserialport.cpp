/*
 * Copies libserialport's port list into ListedPort values, so nothing refers to the library's
 * memory once its list is freed. Each listing asks the library anew and shares no changing state
 * with another.
 */
#include <libserialport.h>

#include "serial/port_lister.hpp"

namespace vellox::serial {
namespace {

std::optional<std::string> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// Called straight after the failed call, since the library describes the latest system error. The
// message is the caller's to free, once the Error has been built from it.
Error library_error() {
  char* message = sp_last_error_message();
  Error error{message != nullptr ? message : "Could not list the serial ports"};
  sp_free_error_message(message);
  return error;
}

PortKind kind_of(const sp_port* port) {
  switch (sp_get_port_transport(port)) {
    case SP_TRANSPORT_USB: {
      UsbPortInfo usb;
      int vid = 0;
      int pid = 0;
      // When the library cannot tell the ids, both stay 0 and the port is still listed as USB.
      if (sp_get_port_usb_vid_pid(port, &vid, &pid) == SP_OK) {
        usb.vid = static_cast<uint16_t>(vid);
        usb.pid = static_cast<uint16_t>(pid);
      }
      usb.serial_number = optional_text(sp_get_port_usb_serial(port));
      usb.manufacturer = optional_text(sp_get_port_usb_manufacturer(port));
      usb.product = optional_text(sp_get_port_usb_product(port));
      return usb;
    }
    case SP_TRANSPORT_BLUETOOTH:
      return BluetoothPort{};
    // Native does not tell which bus the port sits on, so PciPort is not chosen here.
    case SP_TRANSPORT_NATIVE:
      return UnknownPort{};
  }
  return UnknownPort{};
}

class SystemPortLister final : public PortLister {
 public:
  explicit SystemPortLister(std::vector<std::string> extra_ports)
      : extra_ports_(std::move(extra_ports)) {}

  Result<std::vector<ListedPort>> list_ports() override {
    sp_port** list = nullptr;
    if (sp_list_ports(&list) != SP_OK) return library_error();
    std::vector<ListedPort> ports;
    // The library ends its array with a null pointer, so a system without ports gives an empty
    // list, not a failure.
    for (sp_port** it = list; *it != nullptr; ++it) {
      ports.push_back(ListedPort{sp_get_port_name(*it), kind_of(*it)});
    }
    sp_free_port_list(list);
    // A path the system listed too appears twice; a search by name finds the system's entry, which
    // comes first and carries the real kind.
    for (const auto& path : extra_ports_) ports.push_back(ListedPort{path, UnknownPort{}});
    return ports;
  }

 private:
  const std::vector<std::string> extra_ports_;  // constant after construction
};

}  // namespace

std::shared_ptr<PortLister> make_system_port_lister(std::vector<std::string> extra_ports) {
  return std::make_shared<SystemPortLister>(std::move(extra_ports));
}

}  // namespace vellox::serial
