// The Tools panel: the CRC calculator and the file sender behind two tabs. It
// opens on "CRC"; leaving a tab discards that tool's state.

import { useState } from "react";
import { CrcCalculator } from "./CrcCalculator";
import { FileSender, type FileSenderProps } from "./FileSender";
import "./tools.css";

export type ToolsDrawerProps = FileSenderProps;

type ToolTab = "crc" | "filesend";

const TABS: [ToolTab, string][] = [
  ["crc", "CRC"],
  ["filesend", "File Send"],
];

export function ToolsDrawer(props: ToolsDrawerProps) {
  const [tab, setTab] = useState<ToolTab>("crc");
  return (
    <div className="vx-tools">
      <div className="vx-tools-title">Tools</div>
      <div className="vx-tools-tabs" role="tablist">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={tab === id ? "vx-tools-tab vx-tools-tab-on" : "vx-tools-tab"}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "crc" ? <CrcCalculator /> : <FileSender {...props} />}
    </div>
  );
}
