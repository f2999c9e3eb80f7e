#!/bin/sh
# The show as a Slurm array job: each task renders the part its index names,
# one of as many as the array has tasks, into parts/ under the folder it was
# submitted from (a folder every node shares). The arguments, if any, are
# the capture's options and the parts' kind (mp4 by default, or mkv);
# without options, the upload preset:
#   sbatch --wait docs/capture-slurm.sh && dunes capture --join parts/part*.mp4 -o show.mp4
#   sbatch --wait --array=0-15 docs/capture-slurm.sh mkv --fps 30
# A task whose part is there already, whole, leaves it as it is: submitting
# the job again makes only the parts that are missing or damaged.
#SBATCH --job-name=dunes-capture
#SBATCH --array=0-63
#SBATCH --cpus-per-task=4
#SBATCH --mem=1G
kind=mp4
case $1 in mp4 | mkv) kind=$1; shift ;; esac
[ $# -gt 0 ] || set -- --for-upload
# The Debian package puts dunes in /usr/games, which root's PATH and the
# PATH of a job submitted with --export=NONE leave out.
PATH=${PATH:-/usr/bin:/bin}:/usr/games
if [ -z "$SLURM_ARRAY_TASK_ID" ]; then
  echo "capture-slurm.sh: submit it as an array job: sbatch docs/capture-slurm.sh" >&2
  exit 2
fi
mkdir -p parts
exec dunes capture "$@" --part "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" -o "parts/part$SLURM_ARRAY_TASK_ID.$kind"
