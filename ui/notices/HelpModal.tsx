import { useState } from "react";
import { type HelpBlock as Block, helpPages } from "./helpPages";
import { UpdateCheckButton } from "./UpdateCheckButton";
import type { UpdateInfo } from "./updateFlow";
import "./notices.css";

export function HelpBlock({ block }: { block: Block }) {
  switch (block.kind) {
    case "p":
      return <p className="vx-help-p">{block.text}</p>;
    case "tip":
      return <div className="vx-help-tip">{block.text}</div>;
    case "steps":
      return (
        <ol className="vx-help-steps">
          {block.items.map((item, i) => (
            <li key={item}>
              <span className="vx-help-badge">{i + 1}</span>
              <span>{item}</span>
            </li>
          ))}
        </ol>
      );
    case "rows":
      return (
        <div className="vx-help-rows">
          {block.items.map((row) => (
            <div key={row.label} className="vx-help-row">
              <span className="vx-help-label">{row.label}</span>
              <span className="vx-help-text">{row.text}</span>
            </div>
          ))}
        </div>
      );
    case "keys":
      return (
        <div className="vx-help-rows">
          {block.items.map((row) => (
            <div key={row.keys} className="vx-help-row">
              <kbd className="vx-help-keycap">{row.keys}</kbd>
              <span className="vx-help-text">{row.text}</span>
            </div>
          ))}
        </div>
      );
  }
}

export function HelpModal(props: {
  version: string;
  onClose: () => void;
  onShowWalkthrough: () => void;
  onUpdateFound: (info: UpdateInfo) => void;
}) {
  const [pageId, setPageId] = useState(helpPages[0]!.id);
  const page = helpPages.find((p) => p.id === pageId) ?? helpPages[0]!;
  return (
    <div
      className="vx-modal-layer"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="vx-help" role="dialog" aria-modal="true" aria-label="Vellox Help">
        <header className="vx-help-header">
          <span className="vx-help-heading">Vellox Help</span>
          <span className="vx-mono vx-small vx-ink3" data-testid="help-version">
            v{props.version}
          </span>
          <span className="vx-flex" />
          <button type="button" className="vx-btn" onClick={props.onShowWalkthrough}>
            Replay walkthrough
          </button>
          <button type="button" className="vx-btn" onClick={props.onClose}>
            Close
          </button>
        </header>
        <div className="vx-help-main">
          <nav className="vx-help-nav">
            {helpPages.map((p) => (
              <button
                key={p.id}
                type="button"
                aria-current={p.id === page.id}
                className={`vx-help-nav-btn${p.id === page.id ? " vx-help-nav-on" : ""}`}
                onClick={() => setPageId(p.id)}
              >
                {p.nav}
              </button>
            ))}
          </nav>
          <div key={page.id} className="vx-help-content">
            <h3 className="vx-help-title">{page.title}</h3>
            {page.blocks.map((block, i) => (
              <HelpBlock key={i} block={block} />
            ))}
            {page.id === "about" && <UpdateCheckButton onUpdateFound={props.onUpdateFound} />}
          </div>
        </div>
      </div>
    </div>
  );
}
