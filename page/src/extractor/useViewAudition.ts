// The extraction view's audition: one kit store and one player for the view's life, fed with
// the source clip, its tempo and the export groove; the mixer's levels (stored across page
// lives); the start mark for the Transients panel; and the audio exports' rendering.

import { useCallback, useEffect, useLayoutEffect, useMemo, useState } from "preact/hooks";
import type { AudioClip } from "../audio/clip";
import { readMixLevels, writeMixLevels } from "../audition/meter";
import { AuditionPlayer, pageAuditionDeps } from "../audition/player";
import type { RenderableGroove } from "../audition/renderGroove";
import { KitStore, pageKitDeps } from "../kits";
import { pageStorage } from "../shell/storage";
import type { MixLevels } from "../writers/audioExport";
import { AudioExportRenderer } from "./audioExportRenderer";
import type { ExtractorStore } from "./store";

export interface ViewAudition {
  player: AuditionPlayer;
  kits: KitStore;
  levels: MixLevels;
  onLevels(levels: MixLevels): void;
  /** Where playback starts, for the Transients panel. */
  startMarkSec: number;
}

export interface ViewAuditionInputs {
  clip: AudioClip | undefined;
  loopTempo: number;
  exportGroove: RenderableGroove | undefined;
  mapId: string;
}

interface AuditionParts {
  kits: KitStore;
  player: AuditionPlayer;
  renderer: AudioExportRenderer;
  initialLevels: MixLevels;
}

function createParts(store: ExtractorStore): AuditionParts {
  const kits = new KitStore(pageKitDeps());
  const loadSelectedKit = () => kits.loadKit(kits.selected);
  const player = new AuditionPlayer(pageAuditionDeps(loadSelectedKit));
  const initialLevels = readMixLevels(pageStorage());
  player.setLevels(initialLevels);
  const renderer = new AudioExportRenderer({ loadKit: loadSelectedKit, deliver: (rendered) => store.setRenderedAudio(rendered) });
  return { kits, player, renderer, initialLevels };
}

/** A number that changes only when the selected kit or the custom kit's picks change (not on catalogue arrival or previews). */
function useKitVersion(kits: KitStore, onChange: () => void): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    let selected = kits.selected;
    let custom = kits.customKit;
    return kits.subscribe(() => {
      if (kits.selected === selected && kits.customKit === custom) return;
      selected = kits.selected;
      custom = kits.customKit;
      onChange();
      setVersion((n) => n + 1);
    });
  }, [kits, onChange]);
  return version;
}

export function useViewAudition(store: ExtractorStore, inputs: ViewAuditionInputs): ViewAudition {
  const { clip, loopTempo, exportGroove, mapId } = inputs;
  const { kits, player, renderer, initialLevels } = useMemo(() => createParts(store), [store]);
  const [levels, setLevels] = useState(initialLevels);
  const [startMarkSec, setStartMarkSec] = useState(player.startMark);

  useEffect(
    () => () => {
      player.dispose();
      renderer.dispose();
    },
    [player, renderer],
  );
  useEffect(() => player.subscribe(() => setStartMarkSec(player.startMark)), [player]);

  // A new clip stops the audition before anything else of it is drawn.
  useLayoutEffect(() => player.setClip(clip, loopTempo), [player, clip, loopTempo]);
  useLayoutEffect(() => player.setExportGroove(exportGroove), [player, exportGroove]);
  const kitVersion = useKitVersion(
    kits,
    useCallback(() => player.kitChanged(), [player]),
  );
  useEffect(() => renderer.update({ mapId, clip, groove: exportGroove, kitVersion, levels }), [renderer, mapId, clip, exportGroove, kitVersion, levels]);

  const onLevels = useCallback(
    (next: MixLevels) => {
      setLevels(next);
      player.setLevels(next);
      writeMixLevels(pageStorage(), next);
    },
    [player],
  );
  return { player, kits, levels, onLevels, startMarkSec };
}
