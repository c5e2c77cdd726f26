#!/usr/bin/env bash
# Screenshots of the prompts of quitting and saving, taken under Xvfb:
# build/screenshots/quitedit.png (Quit with a cell still being edited) and
# build/screenshots/energybussave.png (Save in the EnergyBus edition with a
# configuration not applied); see tests/ozl_app/shell/shell_showcase.cpp.
set -euo pipefail
for prompt in quitedit energybussave; do
    OZL_SHOWCASE=shell_showcase bash "$(dirname "$0")/screenshot.sh" "$prompt" "$prompt"
done
