import { Modal } from "./Modal";

export function HelpPlaceholder({ onClose }: { onClose: () => void }) {
  return (
    <Modal title="Help & shortcuts" onClose={onClose}>
      <div className="vx-rows">
        <div className="vx-row">
          <span>Open the selected port</span>
          <kbd className="vx-kbd">Ctrl/Cmd + K</kbd>
        </div>
        <div className="vx-row">
          <span>Clear the session view</span>
          <kbd className="vx-kbd">Ctrl/Cmd + L</kbd>
        </div>
      </div>
    </Modal>
  );
}
