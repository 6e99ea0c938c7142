#pragma once
// An application handle for helper processes that tests start and kill: it drops
// every event (a recorder left running would otherwise keep them all in memory).

#include <boost/asio/thread_pool.hpp>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app_handle.hpp"

namespace vellox::testing {

class SilentApp : public core::AppHandle {
 public:
  void emit(std::string_view, std::string) override {}
  boost::asio::any_io_executor runtime() override { return pool_.get_executor(); }
  [[nodiscard]] std::string version() const override { return "1.0.5"; }
  [[noreturn]] void restart() override { std::abort(); }

 private:
  boost::asio::thread_pool pool_{1};
};

}  // namespace vellox::testing
