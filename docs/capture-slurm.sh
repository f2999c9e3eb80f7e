#!/bin/sh
# The show at the upload preset as a Slurm array job: 64 parts into a shared
# folder, then the join once they have all succeeded:
#   sbatch --parsable docs/capture-slurm.sh    (prints the job's id)
#   sbatch --dependency=afterok:ID --wrap 'dunes capture --join parts/part*.mp4 -o show.mp4'
#SBATCH --job-name=dunes-capture
#SBATCH --array=0-63
#SBATCH --cpus-per-task=4
#SBATCH --mem=1G
mkdir -p parts
exec dunes capture --for-upload --part "$SLURM_ARRAY_TASK_ID/64" -o "parts/part$SLURM_ARRAY_TASK_ID.mp4"
