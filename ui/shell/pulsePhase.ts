// Every pulsing dot of a window keeps one phase: dots that pulse together read as one state, and the
// window is drawn once per step of the pulse rather than once per step of each dot.

/** The keyframes of the pulsing dots (shell.css and pane.css); all of them last 1.5 s. */
export const PULSE_ANIMATIONS: ReadonlySet<string> = new Set(["vx-pulse", "vx-recbar-pulse"]);

/** Starts each pulse at the document timeline's origin as it begins; returns the function that stops. */
export function keepPulsesInPhase(target: Document = document): () => void {
  const onStart = (event: AnimationEvent) => {
    if (!PULSE_ANIMATIONS.has(event.animationName) || !(event.target instanceof Element)) return;
    for (const animation of event.target.getAnimations()) {
      if (animation instanceof CSSAnimation && PULSE_ANIMATIONS.has(animation.animationName)) animation.startTime = 0;
    }
  };
  target.addEventListener("animationstart", onStart);
  return () => target.removeEventListener("animationstart", onStart);
}
