// The capture button: starts a capture, and while one runs shows its length and stops it.

import type { ShellModel } from "../model.ts";
import { captureButtonText } from "./captureTexts.ts";
import { useStatusValue } from "./useStatusValue.ts";

export function CaptureButton({ model }: { model: ShellModel }) {
  const text = useStatusValue(model, captureButtonText);
  const capturing = useStatusValue(model, (status) => status.capturing);
  return (
    <button
      type="button"
      class={capturing ? "capture-button capturing" : "capture-button"}
      data-tour="capture"
      onClick={() => model.toggleCapture()}
    >
      {text}
    </button>
  );
}
