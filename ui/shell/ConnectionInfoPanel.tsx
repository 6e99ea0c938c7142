import { useFramedRecord } from "../session/store/useFramedRecord";
import type { SessionRecord } from "../session/store/sessionTypes";
import { channelFigures, formatFigure } from "./channelFigures";
import { format_byte_count, formatLineCount, frameText } from "../common/format";
import { channelColourAt, session_status_colour } from "./constants";
import { ShellMacroPanel } from "./rail/ShellMacroPanel";
import type { PlotChannel } from "../session/store/plotChannel";
import { useRecordingStore } from "../session/store/recordingStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { shownStatus, useProgramReachable } from "../session/store/programLink";

function statusWord(status: string): string {
  if (status === "waiting") return "Waiting";
  if (status === "unreachable") return "Not reachable";
  if (status === "historical") return "Historical";
  return "Connected";
}

function ConnectionCard({ sessionKey, session, folder }: { sessionKey: string; session: SessionRecord; folder: string | null }) {
  const historical = session.status === "historical";
  const status = shownStatus(session.status, useProgramReachable());
  return (
    <section>
      <div className="vx-section-heading">Connection</div>
      <div className="vx-card">
        <div className="vx-card-status">
          <span className="vx-dot8" style={{ background: session_status_colour(status) }} />
          <span>{statusWord(status)}</span>
        </div>
        <div className="vx-card-key">{sessionKey}</div>
        <div className="vx-card-cols">
          <div>
            <div className="vx-cap">baud</div>
            <div className="vx-val">{session.baudRate === 0 ? "—" : session.baudRate}</div>
          </div>
          <div>
            <div className="vx-cap">frame</div>
            <div className="vx-val">{frameText(session.dataBits, session.parity, session.stopBits)}</div>
          </div>
          <div>
            <div className="vx-cap">log</div>
            <div className="vx-val vx-val-small">
              {historical ? (
                <span className="vx-ink3">vault</span>
              ) : folder ? (
                <span className="vx-success">recording</span>
              ) : (
                <span className="vx-ink3">off</span>
              )}
            </div>
          </div>
        </div>
      </div>
    </section>
  );
}

function Stats({ session }: { session: SessionRecord }) {
  return (
    <section>
      <div className="vx-section-heading">Stats</div>
      <div className="vx-rows">
        <div className="vx-row">
          <span>Lines</span>
          <span className="vx-row-val">{formatLineCount(session.lines.length)}</span>
        </div>
        <div className="vx-row">
          <span>RX</span>
          <span className="vx-row-val">{format_byte_count(session.rxBytes)}</span>
        </div>
        {session.txBytes > 0 && (
          <div className="vx-row">
            <span>TX</span>
            <span className="vx-row-val">{format_byte_count(session.txBytes)}</span>
          </div>
        )}
      </div>
    </section>
  );
}

function Channels({ channels }: { channels: PlotChannel[] }) {
  if (channels.length === 0) return null;
  return (
    <section>
      <div className="vx-section-heading">Channels</div>
      <div className="vx-rows">
        {channels.map((channel, i) => {
          const { last, min, max } = channelFigures(channel);
          return (
            <div className="vx-channel" key={`${i}-${channel.label}`}>
              <span className="vx-dot8" style={{ background: channelColourAt(i) }} />
              <span className="vx-channel-label">{channel.label}</span>
              <span className="vx-channel-last">{formatFigure(last)}</span>
              <span className="vx-channel-range">
                ↓{formatFigure(min)} ↑{formatFigure(max)}
              </span>
            </div>
          );
        })}
      </div>
    </section>
  );
}

export function ConnectionInfoPanel() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const recordingFolder = useRecordingStore((s) => (key === null ? undefined : s.sessionFoldersByPort[key]));
  const loggingFolder = useProgramReachable() ? recordingFolder : undefined;
  const channels = useActiveSessionStore((s) => s.plotChannels);
  const session = useFramedRecord(key);
  if (key === null || !session) {
    return (
      <div className="vx-conn-panel">
        <div className="vx-conn-upper">
          <div className="vx-section-heading">Connection</div>
          <div className="vx-muted vx-small">No active connection</div>
        </div>
        <div className="vx-conn-macros">
          <ShellMacroPanel />
        </div>
      </div>
    );
  }
  const folder = session.status === "historical" ? key : (loggingFolder ?? null);
  return (
    <div className="vx-conn-panel">
      <div className="vx-conn-upper">
        <ConnectionCard sessionKey={key} session={session} folder={folder} />
        <Stats session={session} />
        <Channels channels={channels} />
      </div>
      <div className="vx-conn-macros">
        <ShellMacroPanel />
      </div>
    </div>
  );
}
