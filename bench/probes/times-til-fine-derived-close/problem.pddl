(define (problem x) (:domain d) (:init (sun) (at 1.00003 (ready)) (at 3.00029 (not (sun))) (at 5 (sun)) (at 20 (not (sun)))) (:goal (photo)))
