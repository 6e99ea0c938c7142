import { useState } from "react";
import { markOnboarded, onboardingCards, walkthroughFooter } from "./walkthrough";
import "./notices.css";

export function OnboardingWalkthrough({ onDone, isHelp }: { onDone: () => void; isHelp: boolean }) {
  const [index, setIndex] = useState(0);
  const card = onboardingCards[index] ?? onboardingCards[0]!;
  const footer = walkthroughFooter(index, isHelp);
  const finish = () => {
    markOnboarded();
    onDone();
  };
  return (
    <div className="vx-modal-layer vx-walkthrough-layer">
      <div className="vx-modal vx-walkthrough" role="dialog" aria-modal="true" aria-label="Walkthrough">
        <div className="vx-walkthrough-card">
          <div className="vx-walkthrough-icon" aria-hidden="true">
            {card.icon}
          </div>
          <h2 className="vx-modal-title">{card.title}</h2>
          {card.body.map((paragraph) => (
            <p key={paragraph}>{paragraph}</p>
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
