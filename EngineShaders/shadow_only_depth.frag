#version 450 core

// The shadow target has no colour: the fixed-function depth write is the whole result.
void main()
{
}
