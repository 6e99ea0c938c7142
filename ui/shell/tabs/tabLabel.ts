import type { SessionRecord } from "../../session/store/sessionTypes";
import { display_port_name } from "../constants";

export function tabLabel(key: string, record: Pick<SessionRecord, "status" | "displayName">): string {
  if (record.status === "historical") return record.displayName ?? key.split("/").pop() ?? key;
  return display_port_name(key);
}
