// The window's word on the program behind it, in the browser bridge: gone (nothing is shown or
// recorded any more, and how to go on), started again (this page's key is of the run before), or the
// connection back after a cut, with what the page missed meanwhile.
import { useProgramLink } from "../session/store/programLink";
import { PRODUCT_NAME } from "./constants";

const LOST = [
  `${PRODUCT_NAME} is not reachable: it has stopped or was closed.`,
  "Nothing new is shown here and nothing is recorded.",
  `Start ${PRODUCT_NAME} again and open the new address it prints.`,
].join(" ");

const REFUSED = [
  `${PRODUCT_NAME} was started again: this page belongs to the run before and shows nothing new.`,
  `Open the new address ${PRODUCT_NAME} printed.`,
].join(" ");

const BACK = `The connection to ${PRODUCT_NAME} was cut and is back. This page missed what happened meanwhile: reload it to see the sessions as they are.`;

export function ProgramLinkBanner() {
  const link = useProgramLink((s) => s.link);
  const missedEvents = useProgramLink((s) => s.missedEvents);
  const dismiss = useProgramLink((s) => s.dismissMissedEvents);
  if (link === "lost" || link === "refused") {
    return (
      <div className="vx-link-bar" role="alert" data-link={link}>
        <span className="vx-link-text">{link === "lost" ? LOST : REFUSED}</span>
      </div>
    );
  }
  if (!missedEvents) return null;
  return (
    <div className="vx-link-bar" role="status" data-link="back">
      <span className="vx-link-text">{BACK}</span>
      <button type="button" className="vx-notice-btn" onClick={() => window.location.reload()}>
        Reload
      </button>
      <button type="button" className="vx-error-close" title="Dismiss" onClick={dismiss}>
        ✕
      </button>
    </div>
  );
}
