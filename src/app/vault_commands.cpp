/*
 * Binds the page's vault commands to the vault functions and turns their results into JSON
 * answers. A call's named arguments fill the lambda's parameters in order, the lambda calls into
 * the vault, and a failed result is answered as its error before any event goes out. Commands that
 * rename, move, delete, save, discard or recover an item first ask whether a live recording
 * forbids it. Where a change to notes, comments or an item's place must reach other windows, an
 * event is emitted after the vault call succeeded and before the answer is returned. The lambdas
 * keep no state of their own: all of it is reached through the `Call`.
 */
#include "app/vault_commands.hpp"

#include <string>
#include <string_view>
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
#include "vault/live_recordings.hpp"
#include "vault/log_reading.hpp"
#include "vault/macros_file.hpp"
#include "vault/notes_comments.hpp"
#include "vault/recording_places.hpp"
#include "vault/session_folders.hpp"
#include "vault/vault_items.hpp"
#include "vault/vault_tree.hpp"

namespace vellox::app {
namespace {

// The answer of a body whose result is a text.
Answer text_answer(const Result<std::string>& text) {
  if (!text) return text.error();
  std::string out;
  // The answer must be JSON, so even a plain path or note goes out quoted and escaped: a"b is sent
  // as "a\"b". Returning `*text` as it is would give the page something it cannot parse.
  records::append_json_string(out, *text);
  return out;
}

// The same for a list of texts, each escaped by the writer. An empty list is a success and answers
// [], which a page can tell from an error.
Answer texts_answer(const Result<std::vector<std::string>>& texts) {
  if (!texts) return texts.error();
  std::string out;
  records::JsonWriter writer(out);
  writer.begin_array();
  for (const auto& text : *texts) writer.string(text);
  writer.end_array();
  return out;
}

// {"comments":[...],"relFolderPath":rel}
Answer comments_at_answer(const vault::CommentsAt& at) {
  std::string out;
  // The writer fills `out` as it goes, so `out` is complete only once the last begin has met its
  // end.
  records::JsonWriter writer(out);
  writer.begin_object().key("comments").begin_array();
  for (const auto& comment : at.comments) records::write_json(writer, comment);
  writer.end_array().key("relFolderPath").string(at.rel_folder_path).end_object();
  return out;
}

// Tells every window that the item at `from` now lives at `to`, when it moved.
void tell_item_moved(Call& call, std::string_view from, std::string_view to) {
  // A rename to the name the item already has gives equal paths. Nothing moved then, so the
  // windows are not told.
  if (from != to) call.app().emit(vault::kVaultItemMoved, vault::item_moved_payload(from, to));
}

// The same for a recording folder `from` that a command answering its new place moved.
void tell_recording_moved(Call& call, std::string_view from, const Result<std::string>& moved) {
  // A failed move has no new place to tell. The error is not lost: the caller still answers with
  // the same `moved`.
  if (moved) tell_item_moved(call, from, std::string_view(*moved));
}

// Null after a rename or move, which every window is told.
Answer moved_answer(Call& call, const Result<vault::ItemMoved>& moved) {
  if (!moved) return moved.error();
  // Both paths come from the vault's result and not from the page's arguments, since a rename is
  // asked for with a bare name and a move with a parent, neither of which is the item's new path.
  tell_item_moved(call, moved->from, moved->to);
  return null_answer();
}

// The USB identity of `port_name` in the program's port list, if any.
std::optional<std::string> device_id_of(const std::string& port_name) {
  // The lister is asked anew at each call, so the identity is that of the device listed under this
  // name now. An empty result is passed on as it is and does not stop the folder from being
  // created.
  return serial::port_device_id(*serial::current_port_lister(), port_name);
}

// Answers with `write(value)` when the body succeeded.
template <class T, class Write>
Answer answer_with(const Result<T>& value, Write write) {
  // `write` runs only on a success, so the JSON functions given here need no error case. What
  // `write` returns must convert to an `Answer`.
  if (!value) return value.error();
  return write(*value);
}

// The commands on the vault itself and the items of its tree.
void register_vault(CommandTable& table) {
  table.add("init_vault", {"vaultPath"}, [](Call& call, std::string path) -> Answer {
    return to_answer(vault::init_vault(call.vault_state(), call.app(), path));
  });
  table.add("get_vault_tree", [](Call& call) -> Answer {
    return answer_with(vault::get_vault_tree(call.vault_state()), records::vault_tree_to_json);
  });
  // The names match the lambda's parameters by position: "parentPath" fills `parent`, "name" fills
  // `name`. Both are strings, so swapping two of them in one place only would still compile and
  // mix up the arguments.
  table.add("create_folder", {"parentPath", "name"},
            [](Call& call, std::string parent, std::string name) -> Answer {
              return to_answer(vault::create_folder(call.vault_state(), parent, name));
            });
  table.add("rename_item", {"relPath", "newName"},
            [](Call& call, std::string rel, std::string name) -> Answer {
              // The check comes before the rename, so a refusal leaves the item where it was and
              // no window hears of a move.
              if (auto live = vault::refuse_live_item(call.app_state(), call.vault_state(), rel,
                                                      vault::kRenameLive);
                  !live) {
                return live.error();
              }
              return moved_answer(call, vault::rename_item(call.vault_state(), rel, name));
            });
  table.add("move_item", {"relPath", "newParent"},
            [](Call& call, std::string rel, std::string parent) -> Answer {
              // As for a rename: a move would change the path of a folder that a session is
              // recording into.
              if (auto live = vault::refuse_live_item(call.app_state(), call.vault_state(), rel,
                                                      vault::kMoveLive);
                  !live) {
                return live.error();
              }
              return moved_answer(call, vault::move_item(call.vault_state(), rel, parent));
            });
  table.add("delete_item", {"relPath"}, [](Call& call, std::string rel) -> Answer {
    if (auto live =
            vault::refuse_live_item(call.app_state(), call.vault_state(), rel, vault::kDeleteLive);
        !live) {
      return live.error();
    }
    // Unlike a rename or a move, a deletion emits no event here; only the asking page gets an
    // answer.
    return to_answer(vault::delete_item(call.vault_state(), rel));
  });
  table.add("open_in_finder", {"relPath"}, [](Call& call, std::string rel) -> Answer {
    return to_answer(vault::open_in_finder(call.vault_state(), rel));
  });
  table.add("read_log", {"relFolderPath"}, [](Call& call, std::string rel) -> Answer {
    return answer_with(vault::read_log(call.vault_state(), rel), records::log_entries_to_json);
  });
}

// The commands on a recording folder's own files: its creation, its notes and its comments.
void register_session_files(CommandTable& table) {
  table.add("create_session_folder", {"portName", "baudRate", "parentRelPath"},
            [](Call& call, std::string port, uint32_t baud, std::string parent) -> Answer {
              // The folder is made from the port's name, its USB identity if it has one, and the
              // baud rate. The answer is text from the vault and not null, because the page sent
              // only the parent.
              return text_answer(vault::create_session_folder(call.vault_state(), port,
                                                              device_id_of(port), baud, parent));
            });
  table.add("read_notes", {"relFolderPath"}, [](Call& call, std::string rel) -> Answer {
    return text_answer(vault::read_notes(call.vault_state(), rel));
  });
  // Every window showing the folder's notes reads them again.
  table.add("write_notes", {"relFolderPath", "content"},
            [](Call& call, std::string rel, std::string content) -> Answer {
              auto written = vault::write_notes(call.vault_state(), rel, content);
              if (!written) return written.error();
              // Emitted after the write, so a window that reads again on hearing it finds the new
              // text. The payload names the folder and does not carry the notes.
              call.app().emit(vault::kNotesChanged, vault::folder_changed_payload(*written));
              return null_answer();
            });
  // The notes saved over the text the page last read there: answers the folder written.
  table.add("edit_notes", {"relFolderPath", "readText", "content"},
            [](Call& call, std::string rel, std::string read_text, std::string content) -> Answer {
              auto written = vault::edit_notes(call.vault_state(), rel, read_text, content);
              if (!written) return written.error();
              call.app().emit(vault::kNotesChanged, vault::folder_changed_payload(*written));
              // The event and the answer use the same `written`, so the page that saved and the
              // windows that listen get the same folder.
              return text_answer(written);
            });
  table.add("read_comments", {"relFolderPath"}, [](Call& call, std::string rel) -> Answer {
    return answer_with(vault::read_comments(call.vault_state(), rel),
                       records::comment_list_to_json);
  });
  // Every window showing the folder's comments reads them again.
  table.add("write_comments", {"relFolderPath", "comments"},
            [](Call& call, std::string rel, std::vector<records::Comment> comments) -> Answer {
              auto written = vault::write_comments(call.vault_state(), rel, comments);
              if (!written) return written.error();
              call.app().emit(vault::kCommentsChanged, vault::folder_changed_payload(*written));
              // The asking page gets null here; `edit_comments` is the command that answers with
              // the resulting list.
              return null_answer();
            });
  // One edit applied to the comments as they are now: {relFolderPath, comments}.
  // `seen`: the comments it changes or removes as the page last saw them.
  table.add("edit_comments", {"relFolderPath", "put", "remove", "seen"},
            [](Call& call, std::string rel, std::vector<records::Comment> put,
               std::vector<std::string> remove, std::vector<records::Comment> seen) -> Answer {
              auto edited = vault::edit_comments(call.vault_state(), rel, put, remove, seen);
              if (!edited) return edited.error();
              // The other windows get only the folder and read it again, while the asking page has
              // the merged list in its answer and needs no second read.
              call.app().emit(vault::kCommentsChanged,
                              vault::folder_changed_payload(edited->rel_folder_path));
              return comments_at_answer(*edited);
            });
}

// The life of an automatic recording: its folder is created, then saved under a name or discarded.
// Folders left without either are found by the scan and can be recovered.
void register_autolog(CommandTable& table) {
  table.add("create_autolog_folder", {"portName", "baudRate"},
            [](Call& call, std::string port, uint32_t baud) -> Answer {
              return text_answer(
                  vault::create_autolog_folder(call.vault_state(), port, device_id_of(port), baud));
            });
  table.add("save_autolog", {"portName", "oldRelPath", "newName"},
            [](Call& call, std::string port, std::string old_rel, std::string name) -> Answer {
              // This check also takes the port, unlike the one for other items, because a save is
              // asked for on behalf of the session on that port.
              if (auto live = vault::refuse_live_save(call.app_state(), call.vault_state(), port,
                                                      old_rel, vault::kCannotMoveLive);
                  !live) {
                return live.error();
              }
              auto saved =
                  vault::save_autolog(call.app_state(), call.vault_state(), port, old_rel, name);
              // A save can change where the port records, so the windows are told that first and
              // the item's move second. If the new path equals `old_rel`, the move event is left
              // out but the recording place is still announced. On a failure both are skipped and
              // the error is answered.
              if (saved) {
                vault::announce_recording(call.app(), call.app_state(), call.vault_state(), port);
              }
              tell_recording_moved(call, old_rel, saved);
              return text_answer(saved);
            });
  table.add("discard_autolog", {"relPath"}, [](Call& call, std::string rel) -> Answer {
    if (auto live =
            vault::refuse_live_item(call.app_state(), call.vault_state(), rel, vault::kDiscardLive);
        !live) {
      return live.error();
    }
    return to_answer(vault::discard_autolog(call.vault_state(), rel));
  });
  // A recording that a session writes right now is no orphan, whichever page
  // or program asks, nor one a session of this program stopped and may resume.
  table.add("scan_autolog_orphans", [](Call& call) -> Answer {
    auto found = vault::scan_autolog_orphans(call.vault_state());
    if (!found) return found.error();
    // Two filters, one after the other. Of three folders found, where a session is writing A and
    // one of this program has stopped B but may resume it, the first drops A, the second drops B,
    // and only C is answered. Without them the page could offer to recover or discard a folder
    // still in use.
    auto idle =
        vault::without_live_recordings(call.app_state(), call.vault_state(), std::move(*found));
    return texts_answer(
        vault::without_resumable_recordings(call.app_state(), call.vault_state(), std::move(idle)));
  });
  table.add("recover_autolog_orphan", {"relPath", "newName"},
            [](Call& call, std::string rel, std::string name) -> Answer {
              if (auto live = vault::refuse_live_item(call.app_state(), call.vault_state(), rel,
                                                      vault::kMoveLive);
                  !live) {
                return live.error();
              }
              // No port is involved, so only the item's move is told, and only if it succeeded; a
              // failure is answered as its error.
              auto recovered = vault::recover_autolog_orphan(call.vault_state(), rel, name);
              tell_recording_moved(call, rel, recovered);
              return text_answer(recovered);
            });
}

// The macro commands answer the asking page only. No event is emitted here, so a page sees another
// page's change when it next asks for the list.
void register_macros(CommandTable& table) {
  table.add("list_macros", [](Call& call) -> Answer {
    return answer_with(vault::list_macros(call.vault_state()), records::macro_list_to_json);
  });
  table.add("save_macro", {"entry"}, [](Call& call, records::Macro entry) -> Answer {
    return to_answer(vault::save_macro(call.vault_state(), entry));
  });
  table.add("delete_macro", {"id"}, [](Call& call, std::string id) -> Answer {
    return to_answer(vault::delete_macro(call.vault_state(), id));
  });
  table.add("reorder_macros", {"ids"}, [](Call& call, std::vector<std::string> ids) -> Answer {
    return to_answer(vault::reorder_macros(call.vault_state(), ids));
  });
}

}  // namespace

// The four groups add different names and do not depend on each other, so their order does not
// matter.
void register_vault_commands(CommandTable& table) {
  register_vault(table);
  register_session_files(table);
  register_autolog(table);
  register_macros(table);
}

}  // namespace vellox::app
