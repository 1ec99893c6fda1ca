// The top bar's capture controls (button, "Try" menu, status line) and the strip below it
// (capture meter while capturing, loop-length bar after a capture).

import type { ShellModel, ShellState } from "../model.ts";
import { CaptureButton } from "./CaptureButton.tsx";
import { CaptureMeter } from "./CaptureMeter.tsx";
import { LoopLengthBar } from "./LoopLengthBar.tsx";
import { StatusLine } from "./StatusLine.tsx";
import { TryMenu } from "./TryMenu.tsx";
import "./capture.css";

export function CaptureControls({ model, state }: { model: ShellModel; state: ShellState }) {
  return (
    <>
      <CaptureButton model={model} />
      <TryMenu loops={state.starterLoops} onChoose={(loop) => void model.chooseStarter(loop)} />
      <StatusLine
        busy={state.busy}
        capturing={state.capturing}
        loadRequestId={state.loadRequest?.id ?? null}
        hostBpm={state.hostBpm}
      />
    </>
  );
}

export function CaptureStrip({ model, state }: { model: ShellModel; state: ShellState }) {
  if (state.capturing) {
    return (
      <div class="capture-strip">
        <CaptureMeter model={model} />
      </div>
    );
  }
  if (state.captureTake && !state.busy) {
    return (
      <div class="capture-strip">
        <LoopLengthBar take={state.captureTake} choice={state.loopChoice} onChoose={(choice) => model.recut(choice)} />
      </div>
    );
  }
  return null;
}
