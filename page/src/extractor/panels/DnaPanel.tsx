// The Groove DNA panel: velocity heat folded into one bar; a click on a step that has
// hits mutes or unmutes it.

import { memo } from "../memo";
import { toggleStepMute, updateEdits } from "../../groove";
import type { GrooveDna, GrooveEditState } from "../../groove/types";
import { DNA_HEIGHT, DNA_WIDTH, dnaCells } from "../../displays/grooveDna";
import { DNA_IDLE, dnaStep } from "../../gestures/dnaGesture";
import { PanelBox } from "./PanelBox";
import { DNA_TITLE, dnaHint } from "./panelTexts";
import type { PanelEdit } from "./panelTypes";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: DNA_WIDTH, height: DNA_HEIGHT };

export interface DnaPanelProps {
  dna: GrooveDna;
  gridDiv: number;
  muteSteps: GrooveEditState["muteSteps"];
  edit: PanelEdit;
}

export const DnaPanel = memo(function DnaPanel({ dna, gridDiv, muteSteps, edit }: DnaPanelProps) {
  const cells = dnaCells(dna, gridDiv, muteSteps);
  const handlers = usePanelGesture(dnaStep, DNA_IDLE, SIZE, () => ({ cells }), (ops) => {
    for (const op of ops) edit((model) => updateEdits(model, (e) => toggleStepMute(e, op.step)));
  });
  return (
    <PanelBox title={DNA_TITLE} hint={dnaHint(gridDiv)} class="groove-panel-half">
      <svg class="groove-panel-svg gp-dna" data-panel="dna" viewBox={`0 0 ${DNA_WIDTH} ${DNA_HEIGHT}`} preserveAspectRatio="none" {...handlers}>
        {cells.map((c) => (
          <g key={c.step} class={`gp-dna-step gp-dna-${c.state}`}>
            <rect
              data-step={c.step}
              data-state={c.state}
              x={c.x}
              y={c.y}
              width={c.width}
              height={c.height}
              rx={1.5}
              fill={c.fill}
              opacity={c.opacity}
            />
            {c.state === "muted" && (
              <text class="gp-dna-cross" x={c.centreX} y={51}>
                ✕
              </text>
            )}
            {c.count !== undefined && (
              <text class="gp-dna-count" x={c.centreX} y={10}>
                ×{c.count}
              </text>
            )}
            {c.beat !== undefined && (
              <text class="gp-dna-beat" x={c.centreX} y={93}>
                {c.beat}
              </text>
            )}
          </g>
        ))}
      </svg>
    </PanelBox>
  );
});
