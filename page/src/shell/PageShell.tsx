// The root of the page: top bar, the extractor (always mounted, hidden on the library tab so
// its clip, edits and audition survive) and the library (mounted only while its tab shows).

import type { ComponentType } from "preact";
import { useEffect, useMemo } from "preact/hooks";
import type { ShellModel } from "./model.ts";
import type { ExtractorSlotProps } from "./slots.ts";
import { TopBar } from "./TopBar.tsx";
import { CaptureControls, CaptureStrip } from "./capture/CaptureControls.tsx";
import { useShellState } from "./useShellState.ts";
import { ExtractorView } from "../extractor/ExtractorView.tsx";
import { LibraryBrowser } from "../library/LibraryBrowser.tsx";
import { GuidedTour, MANUAL_URL, TourButton } from "../tour/GuidedTour.tsx";
import { ThemePicker } from "../theme/ThemePicker.tsx";

export interface PageShellProps {
  model: ShellModel;
  Extractor?: ComponentType<ExtractorSlotProps>;
}

export function PageShell({ model, Extractor = ExtractorView }: PageShellProps) {
  const state = useShellState(model);
  // Child effects run before this one, so the view's first reports precede "ready".
  useEffect(() => {
    void model.start();
  }, [model]);
  const extractorActive = state.tab === "extract";
  const hostBpm = state.hostBpm > 0 ? state.hostBpm : null;
  // The view re-renders only when what it is given changes, not on every change of the shell
  // (a capture starting, the busy flag, the loop-length bar).
  const extractor = useMemo(
    () => (
      <Extractor
        loadRequest={state.loadRequest}
        restoreDocument={state.restoreDocument}
        hostBpm={hostBpm}
        active={extractorActive}
        onExportState={(filename, base64) => model.reportExportState(filename, base64)}
        onUiState={(json) => model.reportUiState(json)}
        onSourceAudio={(name, bpm, clip, trimmed) => model.reportSourceAudio(name, bpm, clip, trimmed)}
      />
    ),
    [Extractor, model, state.loadRequest, state.restoreDocument, hostBpm, extractorActive],
  );
  return (
    <div class="page-shell">
      <TopBar
        tab={state.tab}
        onTab={(tab) => model.setTab(tab)}
        captureControls={<CaptureControls model={model} state={state} />}
        captureStrip={<CaptureStrip model={model} state={state} />}
      />
      <main class="extractor" hidden={!extractorActive}>
        {extractor}
        <div class="corner-buttons">
          <ThemePicker theme={state.theme} onTheme={(theme) => model.setTheme(theme)} />
          <TourButton onOpen={() => model.setTourOpen(true)} />
        </div>
        {state.tourOpen && <GuidedTour onClose={() => model.setTourOpen(false)} onOpenManual={() => model.openExternal(MANUAL_URL)} />}
      </main>
      {!extractorActive && (
        <main class="library">
          <LibraryBrowser onExtract={(asset) => void model.extractAsset(asset)} />
        </main>
      )}
    </div>
  );
}
