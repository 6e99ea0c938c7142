import { useWindowError } from "../common/windowError";

export function ErrorBar() {
  const text = useWindowError((s) => s.errorText);
  const setError = useWindowError((s) => s.setError);
  if (text === null) return null;
  return (
    <div className="vx-error-bar" role="alert">
      <span className="vx-error-text">{text}</span>
      <button type="button" className="vx-error-close" title="Dismiss" onClick={() => setError(null)}>
        ✕
      </button>
    </div>
  );
}
