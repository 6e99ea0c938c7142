#include "app/vault_commands.hpp"

#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "records/comment.hpp"
#include "records/json_writer.hpp"
#include "records/log_entry.hpp"
#include "records/macro.hpp"
#include "records/vault_node.hpp"
#include "serial/port_lister.hpp"
#include "vault/autolog.hpp"
#include "vault/init_vault.hpp"
#include "vault/log_reading.hpp"
#include "vault/macros_file.hpp"
#include "vault/notes_comments.hpp"
#include "vault/session_folders.hpp"
#include "vault/vault_items.hpp"
#include "vault/vault_tree.hpp"

namespace vellox::vault {
namespace {

// The answer of a body whose result is a text.
core::Answer text_answer(const Result<std::string>& text) {
  if (!text) return text.error();
  std::string out;
  records::append_json_string(out, *text);
  return out;
}

core::Answer texts_answer(const Result<std::vector<std::string>>& texts) {
  if (!texts) return texts.error();
  std::string out;
  records::JsonWriter writer(out);
  writer.begin_array();
  for (const auto& text : *texts) writer.string(text);
  writer.end_array();
  return out;
}

// The USB identity of `port_name` in the program's port list, if any.
std::optional<std::string> device_id_of(const std::string& port_name) {
  return serial::port_device_id(*serial::current_port_lister(), port_name);
}

// Answers with `write(value)` when the body succeeded.
template <class T, class Write>
core::Answer answer_with(const Result<T>& value, Write write) {
  if (!value) return value.error();
  return write(*value);
}

void register_vault(core::CommandTable& table) {
  table.add("init_vault", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("vaultPath"));
    if (!args) return args.error();
    auto& [path] = *args;
    return core::to_answer(init_vault(call.vault_state(), call.app(), path));
  });
  table.add("get_vault_tree", [](core::Call& call) -> core::Answer {
    return answer_with(get_vault_tree(call.vault_state()), records::vault_tree_to_json);
  });
  table.add("create_folder", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("parentPath"), call.text("name"));
    if (!args) return args.error();
    auto& [parent, name] = *args;
    return core::to_answer(create_folder(call.vault_state(), parent, name));
  });
  table.add("rename_item", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"), call.text("newName"));
    if (!args) return args.error();
    auto& [rel, name] = *args;
    return core::to_answer(rename_item(call.vault_state(), rel, name));
  });
  table.add("move_item", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"), call.text("newParent"));
    if (!args) return args.error();
    auto& [rel, parent] = *args;
    return core::to_answer(move_item(call.vault_state(), rel, parent));
  });
  table.add("delete_item", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return core::to_answer(delete_item(call.vault_state(), rel));
  });
  table.add("open_in_finder", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return core::to_answer(open_in_finder(call.vault_state(), rel));
  });
  table.add("read_log", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relFolderPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return answer_with(read_log(call.vault_state(), rel), records::log_entries_to_json);
  });
}

void register_session_files(core::CommandTable& table) {
  table.add("create_session_folder", [](core::Call& call) -> core::Answer {
    auto args =
        core::arguments(call.text("portName"), call.u32("baudRate"), call.text("parentRelPath"));
    if (!args) return args.error();
    auto& [port, baud, parent] = *args;
    return text_answer(
        create_session_folder(call.vault_state(), port, device_id_of(port), baud, parent));
  });
  table.add("read_notes", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relFolderPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return text_answer(read_notes(call.vault_state(), rel));
  });
  table.add("write_notes", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relFolderPath"), call.text("content"));
    if (!args) return args.error();
    auto& [rel, content] = *args;
    return core::to_answer(write_notes(call.vault_state(), rel, content));
  });
  table.add("read_comments", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relFolderPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return answer_with(read_comments(call.vault_state(), rel), records::comment_list_to_json);
  });
  table.add("write_comments", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relFolderPath"), call.comments("comments"));
    if (!args) return args.error();
    auto& [rel, comments] = *args;
    return core::to_answer(write_comments(call.vault_state(), rel, comments));
  });
}

void register_autolog(core::CommandTable& table) {
  table.add("create_autolog_folder", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.u32("baudRate"));
    if (!args) return args.error();
    auto& [port, baud] = *args;
    return text_answer(create_autolog_folder(call.vault_state(), port, device_id_of(port), baud));
  });
  table.add("save_autolog", [](core::Call& call) -> core::Answer {
    auto args =
        core::arguments(call.text("portName"), call.text("oldRelPath"), call.text("newName"));
    if (!args) return args.error();
    auto& [port, old_rel, name] = *args;
    return text_answer(save_autolog(call.app_state(), call.vault_state(), port, old_rel, name));
  });
  table.add("discard_autolog", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"));
    if (!args) return args.error();
    auto& [rel] = *args;
    return core::to_answer(discard_autolog(call.vault_state(), rel));
  });
  table.add("scan_autolog_orphans", [](core::Call& call) -> core::Answer {
    return texts_answer(scan_autolog_orphans(call.vault_state()));
  });
  table.add("recover_autolog_orphan", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("relPath"), call.text("newName"));
    if (!args) return args.error();
    auto& [rel, name] = *args;
    return text_answer(recover_autolog_orphan(call.vault_state(), rel, name));
  });
}

void register_macros(core::CommandTable& table) {
  table.add("list_macros", [](core::Call& call) -> core::Answer {
    return answer_with(list_macros(call.vault_state()), records::macro_list_to_json);
  });
  table.add("save_macro", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.macro("entry"));
    if (!args) return args.error();
    auto& [entry] = *args;
    return core::to_answer(save_macro(call.vault_state(), entry));
  });
  table.add("delete_macro", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("id"));
    if (!args) return args.error();
    auto& [id] = *args;
    return core::to_answer(delete_macro(call.vault_state(), id));
  });
  table.add("reorder_macros", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.texts("ids"));
    if (!args) return args.error();
    auto& [ids] = *args;
    return core::to_answer(reorder_macros(call.vault_state(), ids));
  });
}

}  // namespace

void register_commands(core::CommandTable& table) {
  register_vault(table);
  register_session_files(table);
  register_autolog(table);
  register_macros(table);
}

}  // namespace vellox::vault
