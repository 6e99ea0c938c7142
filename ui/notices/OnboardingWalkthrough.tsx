import { useState } from "react";
import { markOnboarded, onboardingCards, walkthroughFooter } from "./walkthrough";
import "./notices.css";

export function OnboardingWalkthrough({ onDone, isHelp }: { onDone: () => void; isHelp: boolean }) {
  const [index, setIndex] = useState(0);
  const footer = walkthroughFooter(index, isHelp);
  const finish = () => {
    markOnboarded();
    onDone();
  };
  return (
    <div className="vx-modal-layer vx-walkthrough-layer">
      <div className="vx-modal vx-walkthrough" role="dialog" aria-modal="true" aria-label="Walkthrough">
        {/* Every card is laid out in one place, the others unseen, so the dialog keeps the height of the
            tallest and its buttons stay put from card to card. */}
        <div className="vx-walkthrough-cards">
          {onboardingCards.map((c, i) => (
            <div
              key={c.title}
              className={i === index ? "vx-walkthrough-card" : "vx-walkthrough-card vx-walkthrough-card-away"}
              aria-hidden={i !== index}
              inert={i !== index}
            >
              <div className="vx-walkthrough-icon" aria-hidden="true">
                {c.icon}
              </div>
              <h2 className="vx-modal-title">{c.title}</h2>
              {c.body.map((paragraph) => (
                <p key={paragraph}>{paragraph}</p>
              ))}
            </div>
          ))}
        </div>
        <div className="vx-walkthrough-dots">
          {onboardingCards.map((c, i) => (
            <button
              key={c.title}
              type="button"
              aria-label={`Card ${i + 1}`}
              aria-current={i === index}
              className={`vx-walkthrough-dot${i === index ? " vx-walkthrough-dot-on" : ""}`}
              onClick={() => setIndex(i)}
            />
          ))}
        </div>
        <div className="vx-modal-footer vx-walkthrough-footer">
          {footer.leave !== null && (
            <button type="button" className="vx-link-btn" onClick={finish}>
              {footer.leave}
            </button>
          )}
          <span className="vx-flex" />
          {footer.back && (
            <button type="button" className="vx-btn" onClick={() => setIndex(index - 1)}>
              Back
            </button>
          )}
          <button
            type="button"
            className="vx-btn vx-btn-accent"
            onClick={() => (footer.main === "Got it" ? finish() : setIndex(index + 1))}
          >
            {footer.main}
          </button>
        </div>
      </div>
    </div>
  );
}
