// The extraction view: the groove model's store, its wiring to the shell (load requests,
// restore documents, visibility in; "uiState", "exportState", "sourceAudio" out), the
// keyboard, and the layout in its four states (empty, loading, analysed, decode error).

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { decodeAudio } from "../audio/decode";
import { clipDurationSec } from "../audio/clip";
import { laneMapFor } from "../drummaps/drumMaps";
import { analyzeGroove, cutLoop, estimateRefinedTempo } from "../grid";
import { initialModel, type GrooveModel } from "../groove";
import type { GestureToken } from "../groove/history";
import type { ExtractorSlotProps } from "../shell/slots";
import { STORAGE_KEYS, pageStorage, readMapId, writeItem } from "../shell/storage";
import { afterPaint } from "./afterPaint";
import { startBackgroundAnalysis } from "./backgroundAnalysis";
import { ExtractorStore } from "./store";
import { useStoreUpdates } from "./useStore";
import { useViewKeys } from "./useViewKeys";
import { AuditionGroup } from "./audition/AuditionGroup";
import { PlayLoopButton } from "./audition/PlayLoopButton";
import { CustomKitPanel, KitControls } from "./kits";
import { AuditionMixer } from "./mixer/AuditionMixer";
import { useViewAudition } from "./useViewAudition";
import { SourceCard } from "./SourceCard";
import { StatsRow } from "./StatsRow";
import { BottomBar } from "./BottomBar";
import { BUSY_TEXT, NO_AUDIO_DROP_TEXT, pinnedCount } from "./texts";
import { DropZone, FilePicker, GroovePanels, TrimPanel, type DroppedFile } from "./mounts";
import "./extractor.css";

export type ViewState = "empty" | "loading" | "analysed" | "error";

function createStore(props: { current: ExtractorSlotProps }): ExtractorStore {
  const storage = pageStorage();
  return new ExtractorStore(
    initialModel(readMapId(storage)),
    {
      analyze: analyzeGroove,
      analyzeInBackground: startBackgroundAnalysis((message, error) => console.error(message, error)),
      cutLoop: (clip, a, b) => cutLoop(clip, a, b),
      decodeAudio: (bytes) => decodeAudio(bytes),
      estimateTempo: (clip) => estimateRefinedTempo(clip),
      storeMapId: (mapId) => writeItem(storage, STORAGE_KEYS.map, mapId),
      logError: (message, error) => console.error(message, error),
    },
    {
      uiState: (json) => props.current.onUiState(json),
      exportState: (filename, base64) => props.current.onExportState(filename, base64),
      // Encoding the clip for the shell takes a while on long clips: after the panels are shown.
      sourceAudio: (name, bpm, clip, trimmed) => afterPaint(() => props.current.onSourceAudio(name, bpm, clip, trimmed)),
    },
  );
}

export function ExtractorView(props: ExtractorSlotProps) {
  const { loadRequest, restoreDocument, active, hostBpm } = props;
  const latestProps = useRef(props);
  latestProps.current = props;
  const store = useMemo(() => createStore(latestProps), []);
  useStoreUpdates(store);
  const [dropMessage, setDropMessage] = useState<string | null>(null);
  const [requestedId, setRequestedId] = useState<number | null>(null);

  // The first reports go out before the shell's "ready". These three run straight after the
  // commit, in this order, so a load starts without waiting for a frame.
  useLayoutEffect(() => store.reportInitial(), [store]);
  // A restore first: its note edits wait for the load with the same id.
  useLayoutEffect(() => {
    if (restoreDocument) store.restore(restoreDocument);
  }, [store, restoreDocument]);
  const lastRequest = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (!loadRequest || loadRequest.id === lastRequest.current) return;
    lastRequest.current = loadRequest.id;
    setRequestedId(loadRequest.id);
    setDropMessage(null);
    void store.load({ name: loadRequest.name, data: loadRequest.data, tempo: loadRequest.bpm ?? undefined, loadId: loadRequest.id });
  }, [store, loadRequest]);

  const loadFile = useCallback(
    (file: DroppedFile) => {
      setDropMessage(null);
      void store.load({ name: file.name, data: file.data });
    },
    [store],
  );
  const onNoAudio = useCallback(() => setDropMessage(NO_AUDIO_DROP_TEXT), []);
  const onChange = useCallback(
    (change: (model: GrooveModel) => GrooveModel, gesture?: GestureToken) => store.edit(change, gesture),
    [store],
  );
  const onModelTrim = useCallback((change: (model: GrooveModel) => GrooveModel) => store.changeTrim(change), [store]);
  const onApplyTrim = useCallback(() => store.applyTrim(), [store]);

  const model = store.get();
  const { source, edits } = model;
  const derived = source.busy ? undefined : store.derived();
  const message = dropMessage ?? source.error ?? (store.analysisFailed ? `Couldn't analyse "${source.sourceName}".` : null);
  const state: ViewState = source.busy ? "loading" : source.error ? "error" : derived ? "analysed" : "empty";
  const hitCount = derived?.analysis.onsets.length ?? 0;

  const clip = source.sourceClip;
  const loopTempo = edits.bpmOverride ?? 120;
  const audition = useViewAudition(store, { clip, loopTempo, exportGroove: derived?.exported, mapId: edits.mapId });
  const { player, kits, levels, onLevels } = audition;
  useViewKeys(store, active, () => player.toggleLast());
  const onStartMark = useCallback((sec: number) => player.setStartMark(sec), [player]);
  const clipLoaded = clip !== undefined;
  const grooveExists = derived !== undefined;
  // Built only when their inputs change, so the memoised parts they go into stay still.
  const playLoop = useMemo(() => <PlayLoopButton player={player} clipLoaded={clipLoaded} />, [player, clipLoaded]);
  const kitControls = useMemo(() => <KitControls kits={kits} />, [kits]);
  const auditionGroup = useMemo(
    () => (
      <AuditionGroup
        player={player}
        clipLoaded={clipLoaded}
        grooveExists={grooveExists}
        loopTempo={loopTempo}
        hostBpm={hostBpm}
        kitControls={kitControls}
      />
    ),
    [player, clipLoaded, grooveExists, loopTempo, hostBpm, kitControls],
  );
  const mixer = useMemo(
    () => (clipLoaded && grooveExists ? <AuditionMixer levels={levels} onLevels={onLevels} meters={player} /> : null),
    [clipLoaded, grooveExists, levels, onLevels, player],
  );
  const customKitPanel = useMemo(() => <CustomKitPanel kits={kits} />, [kits]);

  return (
    <DropZone onFile={loadFile} onNoAudio={onNoAudio}>
      <section
        class="extractor-view"
        data-state={state}
        data-load-id={requestedId ?? ""}
        data-hits={derived ? derived.muted.onsets.length : ""}
        data-undo={store.canUndo ? "1" : "0"}
        data-redo={store.canRedo ? "1" : "0"}
      >
        <SourceCard
          store={store}
          sourceName={source.sourceName}
          loaded={source.sourceClip !== undefined}
          hasGroove={derived !== undefined}
          trimOpen={source.trim !== undefined}
          bpmOverride={edits.bpmOverride}
          estimated={store.isTempoEstimated()}
          layered={edits.layered}
          engine={edits.engine ?? "classic"}
          gains={edits.gains}
          pinned={pinnedCount(edits, hitCount)}
          picker={<FilePicker onFile={loadFile} />}
          playLoop={playLoop}
          audition={auditionGroup}
          mixer={mixer}
        />
        {source.trim && source.rawClip && source.sourceClip && (
          <TrimPanel
            rawClip={source.rawClip}
            trim={source.trim}
            tempoBpm={edits.bpmOverride ?? 120}
            onModel={onModelTrim}
            onApply={onApplyTrim}
          />
        )}
        {source.busy && <p class="view-note">{BUSY_TEXT}</p>}
        {message && (
          <p class="view-note view-message" role="status" data-role="message">
            {message}
          </p>
        )}
        {derived && source.sourceClip && (
          <>
            <StatsRow stats={derived.stats} muted={derived.muted} />
            <GroovePanels
              derived={derived}
              clipDurationSec={clipDurationSec(source.sourceClip)}
              edits={edits}
              map={laneMapFor(edits.mapId)}
              active={active}
              startMarkSec={audition.startMarkSec}
              playhead={player.playhead}
              onChange={onChange}
              onStartMark={onStartMark}
              customKitPanel={customKitPanel}
            />
            <BottomBar
              store={store}
              sensitivity={edits.sensitivity}
              gridDiv={edits.gridDiv}
              feelTiming={edits.feelTiming}
              feelDynamics={edits.feelDynamics}
              mapId={edits.mapId}
            />
          </>
        )}
      </section>
    </DropZone>
  );
}
