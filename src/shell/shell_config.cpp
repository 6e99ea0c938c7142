/*
 * Turns the embedded configuration text into the application context. build_context_on_thread()
 * runs generated_context() on a thread with a chosen stack size; that parses the configuration,
 * checks the development URL and version, and adds the identity, access list and drawn icon.
 * Failures travel back as Result values, and only the waiting caller ends the process.
 * updater_settings() is separate: it applies environment overrides to a copy of the configured
 * values.
 */
#include "shell/shell_config.hpp"

#include <fmt/format.h>
#include <pthread.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vellox::shell {
namespace {

// This is 8,388,608 bytes; the failure message in build_context_on_thread() spells the size out,
// so the two must change together.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Accepts "0" but refuses leading zeros such as "01". The limit on n is tested before multiplying,
// so n * 10 + 9 still fits in 64 bits.
Result<uint64_t> parse_number(std::string_view part) {
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return Error{"bad version number"};
  uint64_t n = 0;
  for (char c : part) {
    if (c < '0' || c > '9' || n > (UINT64_MAX - 9) / 10) return Error{"bad version number"};
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

// Empty parts are refused wherever they stand: ".a", "a." and "a..b" all fail. The cast is needed
// because isalnum() is undefined for negative char values.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  }
  return !text.starts_with('.') && !text.ends_with('.') &&
         text.find("..") == std::string_view::npos;
}

WindowIcon draw_icon() {
  // A filled circle in the accent colour with a white sine-like trace across it.
  WindowIcon icon{};
  // Pixels run from 0 to 31, so the centre lies at 15.5. The circle's radius and the trace's
  // limits below are fixed numbers that fit this size and do not follow kWindowIconSize.
  const double c = (kWindowIconSize - 1) / 2.0;
  for (int y = 0; y < kWindowIconSize; ++y) {
    for (int x = 0; x < kWindowIconSize; ++x) {
      // Rows follow one another with four bytes a pixel: x = 2, y = 1 starts at (32 + 2) * 4 =
      // 136.
      uint8_t* px = &icon[static_cast<std::size_t>((y * kWindowIconSize + x) * 4)];
      const double d = std::hypot(x - c, y - c);
      // Pixels outside the circle keep the zeros the array began with and so stay transparent.
      if (d > 15.5) continue;
      const double wave = c + 6.0 * std::sin((x - 4) * 0.35);
      const bool trace = x > 5 && x < 26 && std::fabs(y - wave) < 1.6;
      px[0] = trace ? 255 : 0xe8;
      px[1] = trace ? 255 : 0x5a;
      px[2] = trace ? 255 : 0x4f;
      px[3] = 255;
    }
  }
  return icon;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion v;
  std::string_view rest = text;
  // The build part is cut off first because it may contain a dash: "1.0.0+a-b" has the build "a-b"
  // and no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(v.build)) return Error{fmt::format("invalid version {}", text)};
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(v.pre_release)) return Error{fmt::format("invalid version {}", text)};
    rest = rest.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = rest.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) {
      return Error{fmt::format("invalid version {}", text)};
    }
    auto n = parse_number(rest.substr(0, dot));
    if (!n) return Error{fmt::format("invalid version {}", text)};
    *parts[i] = *n;
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return v;
}

std::string SemanticVersion::text() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

// at() throws for a missing key, while value() falls back to its default only when the key is
// absent. A value of the wrong type throws in both cases, and the single catch turns these
// exceptions into an Error.
Result<ShellConfig> parse_shell_config(std::string_view text) {
  try {
    const auto j = nlohmann::json::parse(text);
    ShellConfig config;
    config.product_name = j.at("productName").get<std::string>();
    config.version = j.at("version").get<std::string>();
    config.identifier = j.at("identifier").get<std::string>();
    for (const auto& w : j.at("app").at("windows")) {
      WindowConfig window;
      window.label = w.at("label").get<std::string>();
      window.url = w.at("url").get<std::string>();
      window.title = w.at("title").get<std::string>();
      window.width = w.value("width", 800.0);
      window.height = w.value("height", 600.0);
      window.min_width = w.value("minWidth", 0.0);
      window.min_height = w.value("minHeight", 0.0);
      window.drag_drop_enabled = w.value("dragDropEnabled", true);
      config.windows.push_back(std::move(window));
    }
    config.frontend_dist = j.at("build").at("frontendDist").get<std::string>();
    config.dev_url = j.at("build").at("devUrl").get<std::string>();
    config.bundle_icons = j.at("bundle").at("icon").get<std::vector<std::string>>();
    const auto& updater = j.at("plugins").at("updater");
    config.updater.endpoints = updater.at("endpoints").get<std::vector<std::string>>();
    config.updater.pubkey = updater.at("pubkey").get<std::string>();
    return config;
  } catch (const nlohmann::json::exception& e) {
    return Error{fmt::format("shell configuration: {}", e.what())};
  }
}

Result<Context> generated_context(AssetTable assets) {
  auto config = parse_shell_config(embedded_shell_config());
  if (!config) return config.error();
  if (!config->dev_url.starts_with("http://")) return Error{"invalid development URL"};
  auto version = SemanticVersion::parse(config->version);
  if (!version) return version.error();
  // ShellConfig does not carry the identity block, so the text is parsed again for it; its syntax
  // has already passed once.
  const auto j = nlohmann::json::parse(embedded_shell_config());
  const auto& identity = j.at("identity");
  // The product name is copied here, before the configuration is moved into the context.
  AppIdentity app_identity{config->product_name, *version, identity.value("authors", std::string()),
                           identity.value("description", std::string()),
                           identity.value("shortName", std::string())};
  auto access = AccessList::standard();
  return Context{std::move(*config), assets, std::move(app_identity), std::move(access),
                 draw_icon()};
}

namespace {

// Lives on the stack of the waiting caller. The result is optional because the job exists before
// the thread has filled it.
struct ContextJob {
  AssetTable assets;
  std::optional<Result<Context>> result;
};

void* context_creation_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  job->result.emplace(generated_context(job->assets));
  return nullptr;
}

}  // namespace

Context build_context_on_thread(AssetTable assets) {
  ContextJob job{assets, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, context_creation_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // pthread_create() returns its error number and does not set errno, hence strerror(rc).
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(101);
  }
  pthread_setname_np(thread, "ctx-create");
  // The join keeps job alive while the thread uses it and makes the result readable without a
  // lock.
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "creating the application context failed: %s\n",
                 job.result ? job.result->error().text.c_str() : "no result");
    std::exit(101);
  }
  return std::move(**job.result);
}

// A variable that is set but empty changes nothing. An endpoint from the environment replaces the
// whole configured list.
UpdaterSettings updater_settings(const ShellConfig& config) {
  UpdaterSettings settings = config.updater;
  if (const char* endpoint = std::getenv("VELLOX_UPDATE_ENDPOINT"); endpoint && *endpoint) {
    settings.endpoints = {endpoint};
  }
  if (const char* key = std::getenv("VELLOX_UPDATE_PUBKEY"); key && *key) settings.pubkey = key;
  return settings;
}

}  // namespace vellox::shell
