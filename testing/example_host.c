/* Creates an engine, initialises it with the sample scene, feeds a few grey frames and
 * prints the lane records of every call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "orvex64.h"
#include "sample_scene.h"

int main(void) {
    const uint32_t lanes = 2;
    ORVEX_InitParams params = SampleInitParams(lanes);
    int32_t handle = 0;
    int32_t code = ORVEX_Create(&handle);
    /* Init runs only after Create succeeds. code is reassigned inside the condition, so the
       message shows the code of whichever call failed. */
    if (code != ORVEX_OK || (code = ORVEX_Init(handle, &params)) != ORVEX_OK) {
        fprintf(stderr, "engine start failed with code %d\n", (int)code);
        return 1;
    }
    /* One byte per pixel, width times height; the casts make the multiplication happen in size_t. */
    uint8_t* frame = malloc((size_t)params.frameWidth * (size_t)params.frameHeight);
    if (frame == NULL) {
        return 1;
    }
    printf("call,lane,speed,length,headway,x,y,class,presence\n");
    for (int call = 0; call < 4; ++call) {
        /* Each call gets a uniform grey frame one level brighter than the last, from 96 up to 99. */
        memset(frame, 96 + call, (size_t)params.frameWidth * (size_t)params.frameHeight);
        /* There is room for six records, but only the first `lanes` (here 2) are read below. */
        ORVEX_LaneResult out[6];
        code = ORVEX_ProcessFrame(handle, frame, out);
        if (code != ORVEX_OK) {
            fprintf(stderr, "ORVEX_ProcessFrame failed with code %d\n", (int)code);
            return 1;
        }
        for (uint32_t lane = 0; lane < lanes; ++lane) {
            const ORVEX_LaneResult* r = &out[lane];
            printf("%d,%u,%d,%d,%d,%d,%d,%d,%d\n", call, lane, (int)r->speed, (int)r->length,
                   (int)r->headway, (int)r->x, (int)r->y, (int)r->vehicleClass, (int)r->presence);
        }
    }
    free(frame);
    ORVEX_Destroy(handle);
    return 0;
}
