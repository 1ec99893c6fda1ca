// Six statistics tiles of the muted groove.

import { memo } from "./memo";
import { statTileColour } from "../displays/colour";
import type { Groove, StatTile } from "../groove";

export const StatsRow = memo(function StatsRow({ stats, muted }: { stats: readonly StatTile[]; muted: Groove }) {
  return (
    <div class="stats-row" data-role="stats">
      {stats.map(({ caption, value }) => (
        <div class="stat-tile panel" key={caption} data-caption={caption}>
          <span class="stat-caption">{caption}</span>
          <span class="stat-value" style={{ color: statTileColour(caption, muted) }}>
            {value}
          </span>
        </div>
      ))}
    </div>
  );
});
