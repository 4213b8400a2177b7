/* Stands in for OpenAL Soft in a failed start: a library of the right name that lacks nearly every
   entry point the device needs. */
int alGetError(void)
{
    return 0;
}
